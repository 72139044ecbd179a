/*
 * Provides helpers shared by the renderer tests: a stack-owned IMediaSample over a byte vector,
 * builders for video and PCM media types, and captures for the callbacks. Each capture records a
 * copy of the bytes, the pointer and the times, plus the other stream's last pacing time at the
 * moment of the call. The callbacks are plain function pointers, so the captures are globals.
 * Tests clear them and call ResetPacing in SetUp so that nothing carries between tests.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "graph/renderer_audio.h"
#include "graph/renderer_pacing.h"
#include "graph/renderer_video.h"

// A sample over a byte vector, owned by the test (reference counting is a
// no-op: it lives on the stack).
class TestSample final : public IMediaSample {
 public:
  // The actual data length starts at the vector size, and the default times span 0 to 1.
  explicit TestSample(std::vector<uint8_t> bytes, REFERENCE_TIME start = 0, REFERENCE_TIME stop = 1)
      : bytes_(std::move(bytes)), start_(start), stop_(stop), actual_(static_cast<LONG>(bytes_.size())) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // AddRef and Release never free the object, so the sample must outlive every use the renderer
  // makes of it.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  // Hands out the vector's own buffer, which stays valid while the sample lives and the vector is
  // not resized.
  HRESULT GetPointer(BYTE** buffer) override {
    *buffer = bytes_.data();
    return S_OK;
  }
  LONG GetSize() override { return static_cast<LONG>(bytes_.size()); }
  HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override {
    *start = start_;
    *stop = stop_;
    return S_OK;
  }
  HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override {
    start_ = *start;
    stop_ = *stop;
    return S_OK;
  }
  HRESULT IsSyncPoint() override { return S_OK; }
  HRESULT SetSyncPoint(BOOL) override { return S_OK; }
  HRESULT IsPreroll() override { return S_FALSE; }
  HRESULT SetPreroll(BOOL) override { return S_OK; }
  LONG GetActualDataLength() override { return actual_; }
  HRESULT SetActualDataLength(LONG length) override {
    actual_ = length;
    return S_OK;
  }
  HRESULT GetMediaType(AM_MEDIA_TYPE** mt) override {
    *mt = nullptr;
    return S_FALSE;
  }
  HRESULT SetMediaType(AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT IsDiscontinuity() override { return S_FALSE; }
  HRESULT SetDiscontinuity(BOOL) override { return S_OK; }
  HRESULT GetMediaTime(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
  HRESULT SetMediaTime(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }

  uint8_t* Data() { return bytes_.data(); }

 private:
  std::vector<uint8_t> bytes_;
  REFERENCE_TIME start_, stop_;
  LONG actual_;
};

// The defaults are 400,000 units per frame (40 ms) and 12 bits per pixel. The bit rate is fixed at
// 1,000,000, which the format test reads back. biHeight is set as given, so a positive height
// describes a bottom-up bitmap.
inline CMediaType VideoType(const GUID& subtype, int width, int height, REFERENCE_TIME avgTimePerFrame = 400'000,
                            WORD bitCount = 12) {
  CMediaType mt(MEDIATYPE_Video, subtype);
  VIDEOINFOHEADER vih{};
  vih.AvgTimePerFrame = avgTimePerFrame;
  vih.dwBitRate = 1'000'000;
  vih.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  vih.bmiHeader.biWidth = width;
  vih.bmiHeader.biHeight = height;
  vih.bmiHeader.biBitCount = bitCount;
  mt.SetFormatType(FORMAT_VideoInfo);
  mt.SetFormat(&vih, sizeof(vih));
  return mt;
}

// Builds 16-bit samples, so the block align is channels * 2 and the byte rate is rate * channels *
// 2, for example 44100 * 2 * 2 = 176,400.
inline CMediaType PcmType(int channels = 2, int rate = 44100) {
  CMediaType mt(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
  WAVEFORMATEX wfx{};
  wfx.wFormatTag = WAVE_FORMAT_PCM;
  wfx.nChannels = static_cast<WORD>(channels);
  wfx.nSamplesPerSec = static_cast<DWORD>(rate);
  wfx.wBitsPerSample = 16;
  wfx.nBlockAlign = static_cast<WORD>(channels * 2);
  wfx.nAvgBytesPerSec = static_cast<DWORD>(rate * channels * 2);
  mt.SetFormatType(FORMAT_WaveFormatEx);
  mt.SetFormat(&wfx, sizeof(wfx));
  return mt;
}

// What one callback got: a copy of the bytes, the pointer and the times.
struct Delivered {
  std::vector<uint8_t> bytes;
  // The callback's own data address, compared against the sample's buffer to detect zero-copy
  // delivery; it is not owned.
  const uint8_t* pointer;
  int64_t start, stop;
  int64_t otherLast;  // the other stream's last sample time at the call
};

// Records of the callbacks, one per stream; function pointers cannot carry
// state, so these are globals the tests clear.
struct Capture {
  std::mutex lock;
  std::vector<Delivered> items;
  // Running total of bytes delivered to this capture.
  std::atomic<long long> bytes{0};
  // When false, a zero-filled vector of the same size is stored, so the length can still be
  // checked without copying the data.
  bool keepBytes = true;
  void Clear() {
    std::lock_guard g(lock);
    items.clear();
    bytes = 0;
  }
  std::vector<Delivered> Items() {
    std::lock_guard g(lock);
    return items;
  }
  void Add(int size, const uint8_t* data, int64_t start, int64_t stop, int64_t otherLast) {
    std::lock_guard g(lock);
    Delivered d{keepBytes ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>(size), data, start, stop,
                otherLast};
    items.push_back(std::move(d));
    bytes += size;
  }
};

// Inline variables, so there is one instance of each capture across all test files.
inline Capture VideoCapture, AudioCapture;

// Reads LastAudioSampleTime at the moment of delivery, so tests can compare a frame's start with
// the audio's progress.
inline int CaptureVideo(int size, const uint8_t* data, int64_t start, int64_t stop) {
  VideoCapture.Add(size, data, start, stop, LastAudioSampleTime.load());
  return 1;
}

// Reads LastVideoSampleTime at the moment of delivery, so tests can compare a block's start with
// the video's progress.
inline int CaptureAudio(int size, const uint8_t* data, int64_t start, int64_t stop) {
  AudioCapture.Add(size, data, start, stop, LastVideoSampleTime.load());
  return 1;
}

// Clean process-wide pacing state between tests.
inline void ResetPacing() {
  LastVideoSampleTime = 0;
  LastAudioSampleTime = 0;
  AudioAheadFlag = 0;
  VideoStreamLive = false;
  AudioStreamLive = false;
}
