// XML from the network: the document tree, a gateway's device description and a SOAP counter reply.
#include "common/XmlReader.h"
#include "engine/UPnPServices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  try {
    ParseXmlDocument(Text);
  } catch (const EXmlError&) {
  }
  TUPnPServiceList List("http://192.168.1.1:5000/rootDesc.xml", Text);
  for (const auto& [UDN, Item] : List.Items) Item->FControlUrl.size();
  try {
    ReadCounterReply(Text, "TotalBytesReceived");
  } catch (const Exception&) {
  }
  return 0;
}
