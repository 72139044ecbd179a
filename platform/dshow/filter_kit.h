#pragma once

// Registers the graph's own classes (filter graph, system clock) and the
// filters on FFmpeg (file source, splitter, video and audio decoders, null
// renderer) and the kit's audio decoders on libmad, liba52, libdca, FAAD2 and
// Tremor with the class registry, and their registration data with the
// filter registry. Safe to call more than once.
void RegisterMediaGraphClasses();
