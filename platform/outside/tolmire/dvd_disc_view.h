#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The files of a disc folder as libdvdread and libdvdnav are let to see
// them. Before either opens a folder, every entry they may open there is
// checked to be a regular file (through links): libdvdread opens what it
// finds by name, and open() on a FIFO waits for a writer for ever.
//
// libdvdnav reads an IFO file that is there even when it is damaged, and
// takes no backup for one that is missing; its first play may also lead
// into a title set that cannot be loaded, after which its machine plays
// nothing. So a disc folder can be shown through a view: a temporary
// folder of links to the disc's files in which chosen files are links to
// others (an IFO to its backup) or written anew. The view lives as long as
// this object; the disc's own files are never changed.
namespace tolmire {

class DvdDiscView {
 public:
  // The folder in `location` (a folder libdvdread opens: it holds VIDEO_TS
  // or the files themselves) where the disc's files are; empty when
  // `location` is no folder.
  static std::string FilesFolder(const std::string& location);

  // Empty when libdvdread may open what `location` holds; otherwise what
  // is wrong, naming the file ("\"/d/VIDEO_TS/VTS_01_1.VOB\" is a FIFO, not
  // a regular file"). An image must be a regular file or a block device.
  static std::string CheckFiles(const std::string& location);

  // A view of the files folder of `location` in which each name of
  // `linked` (upper case, as VIDEO_TS.IFO) stands for the file of the
  // mapped name there (VIDEO_TS.BUP) and each name of `written` holds the
  // mapped bytes. Null with `error` set when the view cannot be made.
  static std::unique_ptr<DvdDiscView> Make(const std::string& location,
                                           const std::map<std::string, std::string>& linked,
                                           const std::map<std::string, std::vector<std::uint8_t>>& written,
                                           std::string& error);
  ~DvdDiscView();
  DvdDiscView(const DvdDiscView&) = delete;
  DvdDiscView& operator=(const DvdDiscView&) = delete;

  // The folder to give the libraries in place of the disc's.
  const std::string& Location() const { return location_; }

 private:
  explicit DvdDiscView(std::string location) : location_(std::move(location)) {}
  std::string location_;
};

}  // namespace tolmire
