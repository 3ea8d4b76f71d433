#pragma once
// Addresses on the product's site and opening them with the desktop.
#include <string>

namespace ombrilo::shell {

// The product site's host (from the account configuration) + path; empty
// when no host is configured.
std::wstring SiteUrl(const std::wstring& path);
// Opens http(s) addresses only: nothing else leaves the program this way.
bool OpenWebUrl(const std::wstring& url);
// A page a button of the program opens: with no address configured, or when
// the desktop cannot open it, a tip tells the user why. True when opened.
bool OpenSitePage(const std::wstring& url);

}  // namespace ombrilo::shell
