#pragma once
// The data blocks carried inside the executable.

#include <cstddef>

// Copies the named data block ("R10".."R13") into buffer; size must be the block's exact size.
// Stops the program if the block is missing.
void LoadResource(const char* name, void* buffer, std::size_t size);

// The bytes of the named data block ("NET": the default net) and its size in size.
// Stops the program if the block is missing.
const unsigned char* ResourceData(const char* name, std::size_t& size);
