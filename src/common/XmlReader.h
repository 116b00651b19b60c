#pragma once
// A small non-validating XML reader for device descriptions and SOAP replies: elements, attributes,
// character data (entities and CDATA decoded); the prolog, comments, processing instructions and the
// document type are skipped. Names are kept as written, prefix included.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/Exceptions.h"

class EXmlError : public Exception {
public:
  using Exception::Exception;
};

using TXmlAttributes = std::vector<std::pair<std::string, std::string>>;

// The events of one document in order. A handler returns false to stop the reading.
class IXmlEvents {
public:
  virtual ~IXmlEvents() = default;
  virtual bool StartElement(const std::string& Name, const TXmlAttributes& Attributes) = 0;
  virtual bool EndElement(const std::string& Name) = 0;
  virtual bool Characters(const std::string& Text) = 0;
};

// The deepest nesting of elements a document may have.
constexpr size_t MaxXmlDepth = 256;

// Reads Text to its end, or until a handler stops; malformed text raises EXmlError.
void ReadXmlEvents(const std::string& Text, IXmlEvents& Events);

class TXmlElement {
public:
  std::string Name;
  TXmlAttributes Attributes;
  std::vector<std::unique_ptr<TXmlElement>> Children;
  std::string Text;  // the element's own character data, in document order

  // The first direct child of that name, or nullptr.
  const TXmlElement* Child(const std::string& ChildName) const;
  // The text of that child; empty when it is missing.
  std::string ChildText(const std::string& ChildName) const;
};

// The root element of the document; raises EXmlError when it is malformed or has no root.
std::unique_ptr<TXmlElement> ParseXmlDocument(const std::string& Text);
