// The pictures of one archive or disk image converted as the container
// walk (container/container_walk.h) passes them, so the container is read
// once: its top level only, or with -r all of it and a container inside
// it, mirrored into the output folder the collection chose for it. What
// the walk refuses is named and counted as failed; a palette's entry that
// cannot be read is named as passed over (-v), as the picture it colours
// says so; damage is named once, counted unless it is the loss of an entry
// named already; a container nested too deep is counted as passed over. A
// container that gave no picture is said so.
#pragma once

#include "convert.h"
#include "input_list.h"

// Converts the pictures of `container` (an Input of the collection whose
// `container` is set and whose `output` is the container's output folder).
void ConvertContainer(const Input& container, ConversionRun& run);
