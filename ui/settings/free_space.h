#pragma once
// Free space of the file system that holds a path, through a replaceable query so that
// tests can stand in for a nearly full volume.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace tvui {

// Answers the bytes this user may still write on the volume of a folder; nullopt when unknown.
using FreeSpaceQuery = std::function<std::optional<uint64_t>(const QString& folder)>;

// The free bytes of the volume that holds the path (file or folder; the nearest existing
// folder above it is asked); nullopt when the system cannot tell.
std::optional<uint64_t> volumeFreeBytes(const QString& path);

// Installs a query and returns the one it replaces; an empty query restores the system's (statvfs).
FreeSpaceQuery setFreeSpaceQuery(FreeSpaceQuery query);

} // namespace tvui
