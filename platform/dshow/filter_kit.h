#pragma once

// Registers the graph's own classes (filter graph, system clock) and the
// filters on FFmpeg (file source, UDP source, splitter, video and audio
// decoders, PS2 audio decoder, null renderer), the AVI<->AC3/DTS transform,
// the kit's audio decoders on libmad, liba52, libdca, FAAD2 and Tremor and
// the stand-ins of the system's renderers with the class registry, and
// their registration data with the filter registry. Safe to call more than
// once.
void RegisterMediaGraphClasses();
