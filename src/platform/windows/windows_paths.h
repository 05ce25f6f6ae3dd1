// Windows' side of DOS paths (platform/shared/names/dos_paths.h): drive letters
// and current folders are Windows' own, names reach the file system as
// they are, and each folder is listed, so long names are reached by the
// same short forms as on any host, never by Windows' own "~1" names.
// This file supplies the walk's file operations.
#pragma once
