// Stand-in for the generated resource table until the skin is built: it holds no entries.
#pragma once

namespace BinaryData
{
extern const char* namedResourceList[];
extern const char* originalFilenames[];
extern const int namedResourceListSize;

/** Data of the resource with this mangled name ("J294_knob_big1_png"), or null. */
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);

/** Original file name of the resource with this mangled name, or null. */
const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);
}
