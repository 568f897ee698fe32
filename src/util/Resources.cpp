// The data blocks embedded into the executable at build time.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/Resources.h"

// Finds a named byte block in a table linked into the program and either copies it out, if its
// size matches exactly, or hands back a pointer to the embedded bytes; a failed lookup ends the
// process with exit code 1.
struct EmbeddedBlock {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};
// The last entry has a null name; both lookups stop there.
extern const EmbeddedBlock EmbeddedBlocks[];

void LoadResource(const char* name, void* buffer, std::size_t size) {
    for (const EmbeddedBlock* b = EmbeddedBlocks; b->name; b++)
        if (std::strcmp(b->name, name) == 0 && b->size == size) {
            std::memcpy(buffer, b->data, size);
            return;
        }
    std::fprintf(stderr, "Norvex: data block %s missing or of the wrong size\n", name);
    std::exit(1);
}

const unsigned char* ResourceData(const char* name, std::size_t& size) {
    for (const EmbeddedBlock* b = EmbeddedBlocks; b->name; b++)
        if (std::strcmp(b->name, name) == 0) {
            size = b->size;
            return b->data;
        }
    std::fprintf(stderr, "Norvex: data block %s missing\n", name);
    std::exit(1);
}
