#pragma once

#include <string>

// The maker's web site as a program knows it: the one setting from which the
// home page, the help page, the update information, the installer download
// and the support address are made. It is a setting of the product, not a
// constant of the code: a build names it (empty by default) and tests give a
// local address. An empty site means no such address at all: no help page
// is opened, no update check asks anything, no download is offered.
//
// Plain values, read from any thread once the program has set them up.
//
// Stable API: both programs pass their own paths.

struct MakerSite {
  // Scheme and host, optionally a port, without a closing "/":
  // "https://www.example.com", "http://127.0.0.1:8080". Empty: no site.
  std::string address;
  // Below the site: the product's help page ("/video-converter.html") and
  // its installer ("/download/...").
  std::string helpPath;
  std::string downloadPath;
  // The support mailbox's local part; the host is the site's.
  std::string supportMailbox = "support";

  // An address that is not an http(s) one counts as no site.
  bool HasSite() const;
  // Each is empty without a site.
  std::string HomePage() const;      // address + "/"
  std::string HelpPage() const;      // address + helpPath
  std::string DownloadPage() const;  // address + downloadPath
  std::string UpdateInfo() const;    // address + "/softinfo.ini"
  std::string SupportMail() const;   // "mailto:" mailbox "@" host
};

// True for an address a browser may be handed: http:// or https:// with a
// host. Everything else (files, other schemes, text) is not opened as a web
// page.
bool IsWebAddress(const std::string& address);
