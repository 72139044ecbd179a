#pragma once

#include <string>
#include <vector>

#include "platform/dshow/base/interfaces.h"

// One (filter, output pin) pair on the way from a source to a stream that
// could not be taken anywhere. Names are UTF-8.
struct StreamPathStep {
  CLSID clsid{};
  std::string filter;
  std::string pin;
};

using StreamPath = std::vector<StreamPathStep>;

// A stream that intelligent connect could not render: the path that led to
// it and every type its pin offered.
struct StreamDeadEnd {
  StreamPath path;
  std::vector<CMediaType> types;
};

// Whether a dead end lies on the path now being built: walking both paths
// in parallel, the first step with another filter name means they split
// (agree), the first step with the same filter but another pin means a
// different stream of that filter (disagree); running out of steps agrees.
bool PathsAgree(const StreamPath& deadEnd, const StreamPath& current);

// "filter::pin" for each step, as the dead-end interface hands them out.
std::vector<std::wstring> DescribePath(const StreamPath& path);
