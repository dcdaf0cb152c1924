#include "io/YHashStream.h"

#include <cstdlib>

YHashStream::~YHashStream() { std::free(m_Block); }
