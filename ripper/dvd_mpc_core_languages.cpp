// The navigation core's stream language names.

#include "ripper/dvd_language_names.h"
#include "ripper/dvd_mpc_core.h"

// For a negative stream, a missing info interface or a failed attribute read, `name` becomes a
// single space and the result is false.
bool CDvdMpcCore::GetAudioLanguage(int stream, std::string& name) {
  DVD_AudioAttributes attributes{};
  if (stream < 0 || !graph_.dvdInfo || FAILED(graph_.dvdInfo->GetAudioAttributes(static_cast<ULONG>(stream), &attributes))) {
    name = " ";
    return false;
  }
  name = DvdLanguageName(attributes.Language);
  return true;
}

// Same rules as GetAudioLanguage, applied to subpicture streams.
bool CDvdMpcCore::GetSubpictureLanguage(int stream, std::string& name) {
  DVD_SubpictureAttributes attributes{};
  if (stream < 0 || !graph_.dvdInfo ||
      FAILED(graph_.dvdInfo->GetSubpictureAttributes(static_cast<ULONG>(stream), &attributes))) {
    name = " ";
    return false;
  }
  name = DvdLanguageName(attributes.Language);
  return true;
}
