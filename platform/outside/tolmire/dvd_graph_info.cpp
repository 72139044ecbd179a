/*
 * Answers the DVD info queries from one copy of the navigator's state, the disc's parsed
 * description and, for picture size, the video renderer. Each getter checks its out pointers
 * before anything else and fails with E_POINTER when one is null. Strings go out through CopyText
 * as wide text with a terminator.
 */
#include <algorithm>
#include <cstring>

#include "platform/com/wide_text.h"
#include "platform/outside/tolmire/dvd_graph.h"

// What the graph knows of the disc and its position (any thread).

namespace tolmire {
namespace {

// Copies text out the way the info interface hands out strings.
HRESULT CopyText(const std::string& utf8, LPWSTR out, ULONG size, ULONG* actual) {
  const std::wstring wide = Utf8ToWide(utf8);
  // The count includes the terminator: "abc" needs 4 wide characters.
  const ULONG needed = ULONG(wide.size() + 1);
  if (actual) *actual = needed;
  // A null buffer with size 0 is a size query: only `actual` is set, and the call succeeds.
  if (!out) return size == 0 ? S_OK : E_POINTER;
  // On a short buffer `actual` still holds the needed count so the caller can retry, and nothing
  // is copied.
  if (size < needed) return E_INVALIDARG;
  std::copy(wide.begin(), wide.end(), out);
  out[wide.size()] = L'\0';
  return S_OK;
}

}  // namespace

HRESULT CDvdGraph::GetCurrentDomain(DVD_DOMAIN* domain) {
  if (!domain) return E_POINTER;
  *domain = navigator_->State().domain;
  return S_OK;
}

HRESULT CDvdGraph::GetCurrentLocation(DVD_PLAYBACK_LOCATION2* location) {
  if (!location) return E_POINTER;
  // One copy of the state, so title, chapter and time all come from the same moment.
  const DvdNavigatorState state = navigator_->State();
  const DvdTitleInfo* title = disc_->Title(state.title);
  // An unknown title, or one without the 30 fps flag, counts at 25 frames a second; the flags
  // written below always match the rate used.
  const int fps = title && (title->timeCodeFlags & DVD_TC_FLAG_30fps) ? 30 : 25;
  location->TitleNum = ULONG(state.title);
  location->ChapterNum = ULONG(state.chapter);
  location->TimeCode = HmsfFromTime(state.titleTime, fps);
  location->TimeCodeFlags = fps == 30 ? DVD_TC_FLAG_30fps : DVD_TC_FLAG_25fps;
  return S_OK;
}

HRESULT CDvdGraph::GetTotalTitleTime(DVD_HMSF_TIMECODE* total, ULONG* timeCodeFlags) {
  if (!total) return E_POINTER;
  const DvdNavigatorState state = navigator_->State();
  // A total length exists only while a title plays; menus and stops answer with the domain error.
  if (state.domain != DVD_DOMAIN_Title) return VFW_E_DVD_INVALIDDOMAIN;
  const DvdTitleInfo* title = disc_->Title(state.title);
  if (!title) return VFW_E_DVD_INVALIDDOMAIN;
  *total = title->length;
  if (timeCodeFlags) *timeCodeFlags = title->timeCodeFlags;
  return S_OK;
}

HRESULT CDvdGraph::GetCurrentButton(ULONG* buttonsAvailable, ULONG* currentButton) {
  if (!buttonsAvailable || !currentButton) return E_POINTER;
  const DvdNavigatorState state = navigator_->State();
  *buttonsAvailable = ULONG(state.buttons);
  *currentButton = ULONG(state.button);
  return S_OK;
}

HRESULT CDvdGraph::GetCurrentAudio(ULONG* streamsAvailable, ULONG* currentStream) {
  if (!streamsAvailable || !currentStream) return E_POINTER;
  const DvdNavigatorState state = navigator_->State();
  *streamsAvailable = ULONG(state.audioCount);
  *currentStream = ULONG(state.audio);
  return S_OK;
}

HRESULT CDvdGraph::GetCurrentSubpicture(ULONG* streamsAvailable, ULONG* currentStream, BOOL* isDisabled) {
  if (!streamsAvailable || !currentStream || !isDisabled) return E_POINTER;
  const DvdNavigatorState state = navigator_->State();
  *streamsAvailable = ULONG(state.subpictureCount);
  *currentStream = ULONG(state.subpicture);
  *isDisabled = state.subpictureShown ? FALSE : TRUE;
  return S_OK;
}

HRESULT CDvdGraph::GetDVDVolumeInfo(ULONG* volumes, ULONG* volume, DVD_DISC_SIDE* side, ULONG* titles) {
  if (!volumes || !volume || !side || !titles) return E_POINTER;
  *volumes = ULONG(disc_->Volumes());
  *volume = ULONG(disc_->Volume());
  *side = disc_->Side();
  *titles = ULONG(disc_->Titles());
  return S_OK;
}

HRESULT CDvdGraph::GetNumberOfChapters(ULONG title, ULONG* chapters) {
  if (!chapters) return E_POINTER;
  const DvdTitleInfo* info = disc_->Title(int(title));
  if (!info) return E_INVALIDARG;
  // A title's chapters are its title set's: not known when that cannot be read.
  if (!info->readable) return E_FAIL;
  *chapters = ULONG(info->chapters);
  return S_OK;
}

HRESULT CDvdGraph::GetCurrentVideoAttributes(DVD_VideoAttributes* attributes) {
  if (!attributes) return E_POINTER;
  *attributes = navigator_->State().video;
  // The pictures know their size better than some discs' IFO files.
  int width = 0, height = 0;
  // The renderer's size replaces the IFO's only once it has one; before the first picture the
  // IFO's values stay.
  if (videoRenderer_->PictureSize(&width, &height)) {
    attributes->ulSourceResolutionX = ULONG(width);
    attributes->ulSourceResolutionY = ULONG(height);
  }
  return S_OK;
}

HRESULT CDvdGraph::GetAudioAttributes(ULONG stream, DVD_AudioAttributes* attributes) {
  if (!attributes) return E_POINTER;
  const DvdNavigatorState state = navigator_->State();
  const DvdTitleInfo* title = state.domain == DVD_DOMAIN_Title ? disc_->Title(state.title) : nullptr;
  const DvdTitleSetInfo* set = title ? disc_->TitleSet(title->titleSet) : nullptr;
  // Order matters: `stream` is bounded before it indexes `audioPhysical`, and a non-null set
  // implies a non-null title. A negative entry rejects the stream for this title even when the
  // title set lists it.
  if (!set || stream >= 8 || title->audioPhysical[stream] < 0 || stream >= set->audio.size()) return E_INVALIDARG;
  const DvdAudioStreamInfo& audio = set->audio[stream];
  attributes->AudioFormat = audio.format;
  attributes->dwFrequency = audio.frequency;
  attributes->bNumberOfChannels = audio.channels;
  attributes->Language = audio.language;
  return S_OK;
}

HRESULT CDvdGraph::GetSubpictureAttributes(ULONG stream, DVD_SubpictureAttributes* attributes) {
  if (!attributes) return E_POINTER;
  const DvdNavigatorState state = navigator_->State();
  const DvdTitleInfo* title = state.domain == DVD_DOMAIN_Title ? disc_->Title(state.title) : nullptr;
  const DvdTitleSetInfo* set = title ? disc_->TitleSet(title->titleSet) : nullptr;
  // The same checks as for audio, with 32 as the bound on the stream number before
  // `subpictureNarrow` is indexed.
  if (!set || stream >= 32 || title->subpictureNarrow[stream] < 0 || stream >= set->subpictureLanguages.size())
    return E_INVALIDARG;
  attributes->Language = set->subpictureLanguages[stream];
  return S_OK;
}

HRESULT CDvdGraph::GetDVDDirectory(LPWSTR path, ULONG size, ULONG* actual) {
  // Unlike CopyText, these getters require `actual`, so a size query must pass it.
  if (!actual) return E_POINTER;
  return CopyText(disc_->DiscLocation(), path, size, actual);
}

HRESULT CDvdGraph::GetVolumeLabel(LPWSTR label, ULONG size, ULONG* actual) {
  if (!actual) return E_POINTER;
  return CopyText(disc_->VolumeLabel(), label, size, actual);
}

}  // namespace tolmire
