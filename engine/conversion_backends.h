#pragma once

#include <cstdint>
#include <string>

#include "engine/source_formats.h"

// The parts of a graph-mode conversion that live outside the queue: the
// media graph that decodes the source, and the rings and feed thread that
// carry its samples to an outside writer.

// Load state of the media: 2 once a source is open.
inline constexpr int kMediaLoaded = 2;

// A stop position no sample reaches.
inline constexpr int64_t kRunToSourceEnd = INT64_MAX;

class ConversionGraph {
 public:
  virtual ~ConversionGraph() = default;
  virtual void CloseMedia() = 0;
  // Opens path in a graph ending in the converter's own renderers; false
  // with a reason when the source cannot be opened.
  virtual bool OpenMedia(const std::string& path, std::string& error) = 0;
  virtual int MediaLoadState() const = 0;
  virtual bool HasGraph() const = 0;
  // 0 when the graph is stopped.
  virtual int GetGraphState() const = 0;
  virtual void ClearPlaybackValue() = 0;
  // True when the graph plays a file (not a stream).
  virtual bool IsFileSource() const = 0;
  // Connects the renderers' sample callbacks to the rings, or disconnects them.
  virtual void AttachSampleCallbacks(bool attach) = 0;
  // Releases (true) or re-arms (false) renderers blocked on a full ring.
  virtual void SetStopWaiting(bool stop) = 0;
  virtual SOURCE_VIDEO_FORMAT GetVideoFormat() = 0;
  virtual SOURCE_AUDIO_FORMAT GetAudioFormat() = 0;
  // Runs the graph without a reference clock over [start, stop), 100 ns
  // units; kRunToSourceEnd as the stop plays to the source's end.
  virtual void RunRange(int64_t start, int64_t stop) = 0;
  virtual void Stop() = 0;
};

// The writer that serves a graph-mode job.
enum class JobWriter { kGeneral, kAsf, kRealMedia };

class FeedPipeline {
 public:
  virtual ~FeedPipeline() = default;
  // Empties both sample rings and clears the feed stop flag.
  virtual void ResetSampleRings() = 0;
  // Starts the one feed thread that carries the rings into writer.
  virtual void StartFeedThread(JobWriter writer) = 0;
};
