#pragma once
// A discovered gateway with one WAN counter service, made by hand (no description is fetched).
#include <memory>
#include <string>

#include "engine/UPnPServices.h"

inline std::unique_ptr<TUPnPServiceList> MadeGateway(const std::string& Udn, const std::string& ServiceId,
                                                     const std::string& FriendlyName) {
  auto L = std::make_unique<TUPnPServiceList>("http://127.0.0.1:1/desc.xml", "");
  auto Item = std::make_unique<TUPnPServiceItem>();
  Item->FID = ServiceId;
  Item->FFriendlyName = FriendlyName;
  L->Items[Udn] = std::move(Item);
  return L;
}
