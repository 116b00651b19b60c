#include "shell/InternetErrors.h"

#include <algorithm>
#include <iterator>

namespace {

struct TInternetError {
  uint32_t Code;
  const char* Text;
};

// In order of the code.
constexpr TInternetError InternetErrors[] = {
      {12001, "No more handles could be generated."},
      {12002, "The request has timed out."},
      {12003, "An extended error was returned."},
      {12004, "An internal error has occurred."},
      {12005, "The URL is invalid."},
      {12006, "The URL scheme could not be recognized."},
      {12007, "The server name could not be resolved."},
      {12008, "The requested protocol could not be located."},
      {12009, "A request specified an invalid option value."},
      {12010, "The length of an option supplied is incorrect."},
      {12011, "The request option cannot be set, only queried."},
      {12012, "The WinInet is being shut down or unloaded."},
      {12013, "FTP connect failed as user name is incorrect."},
      {12014, "FTP connect failed as password is incorrect"},
      {12015, "The request to connect an FTP server failed."},
      {12016, "The requested operation is invalid."},
      {12017, "The operation was canceled."},
      {12018, "The type of handle supplied is incorrect."},
      {12019, "The handle is not in the correct state."},
      {12020, "The request cannot be made via a proxy."},
      {12021, "A required registry value could not be located."},
      {12022, "A required registry value was invalid."},
      {12023, "Direct network access cannot be made at this time."},
      {12024, "An async request failed due to a zero context."},
      {12025, "An async request due to a missing callback."},
      {12026, "One or more requests are pending."},
      {12027, "The format of the request is invalid."},
      {12028, "The requested item could not be located."},
      {12029, "The attempt to connect to the server failed."},
      {12030, "The connection with the server has been terminated."},
      {12031, "The connection with the server has been reset."},
      {12032, "Calls for the WinInet function to redo the request."},
      {12033, "The request to the proxy was invalid."},
      {12036, "The request failed as the handle already exists."},
      {12037, "SSL certificate date is bad."},
      {12038, "SSL certificate common name is incorrect."},
      {12039, "The application is moving from a non-SSL to an SSL."},
      {12040, "The application is moving from an SSL to an non-SSL."},
      {12041, "The content is not entirely secure."},
      {12042, "Attempting to change data on a non-secure server."},
      {12043, "Posting data to a non-secure server."},
      {12110, "An FTP operation is already in progress."},
      {12111, "The FTP operation was aborted."},
      {12130, "Failed to parse data from the gopher server."},
      {12131, "The request must be made for a file locator."},
      {12132, "Failed to receive data from the gopher server."},
      {12133, "The end of the data has been reached."},
      {12134, "The supplied locator is not valid."},
      {12135, "The type of the locator is not correct."},
      {12136, "Operation can only be made on a Gopher server."},
      {12137, "The requested attribute could not be located."},
      {12138, "The locator type is unknown."},
      {12150, "The requested header could not be located."},
      {12151, "The server did not return any headers."},
      {12152, "The server response could not be parsed."},
      {12153, "The supplied header is invalid."},
      {12154, "The request made to HttpQueryInfo is invalid."},
      {12155, "The header already exists."},
      {12156, "The redirection failed."},
};

}  // namespace

std::string InternetErrorText(uint32_t Code) {
  const auto* It = std::lower_bound(std::begin(InternetErrors), std::end(InternetErrors), Code,
                                    [](const TInternetError& E, uint32_t C) { return E.Code < C; });
  if (It != std::end(InternetErrors) && It->Code == Code) return It->Text;
  return "Unknown error: " + std::to_string(Code);
}
