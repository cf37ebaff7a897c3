// Stand-in for the generated resource table until the skin is built: it holds no entries.
#include "BinaryData.h"

namespace BinaryData
{
const char* namedResourceList[] = { nullptr };
const char* originalFilenames[] = { nullptr };
const int namedResourceListSize = 0;

const char* getNamedResource (const char*, int& dataSizeInBytes)
{
    dataSizeInBytes = 0;
    return nullptr;
}

const char* getNamedResourceOriginalFilename (const char*)
{
    return nullptr;
}
}
