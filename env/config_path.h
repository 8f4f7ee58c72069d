// Path texts as Prepar3D's configuration files write them: both '\' and '/' separate parts, and
// a path that starts with a drive letter or a separator is absolute. Pure text functions; the
// separator of composed paths is the caller's (kPathSeparator of the build). Letter case is
// left as it is: comparing folders without regard to case is the caller's folding.
#pragma once

#include <string>
#include <string_view>

namespace hangarscan {

// "C:..." (any letter and a colon, so also the drive-relative "C:x"), "\...", "/..." (so also
// "\\server\share").
bool IsAbsoluteConfiguredPath(std::string_view path);

// The configured path with each '\' and '/' written as separator and the separators at its end
// dropped, except where they are all there is of a root ("C:\", "\", "\\").
std::string NativeConfiguredPath(std::string_view path, char separator);

// An absolute path as NativeConfiguredPath gives it; a relative one after base (its separators
// at the end dropped likewise) and one separator. An empty path is base itself.
std::string ResolveConfiguredPath(std::string_view base, std::string_view path, char separator);

// The path lexically normalised for comparing folders: separators unified to separator and not
// repeated (but for the two that begin "\\server"), "." parts dropped, ".." parts taking the
// part before them away (at a root they are dropped; at the start of a relative path they
// stay), no separator at the end but where it is the root.
std::string NormalizeConfiguredPath(std::string_view path, char separator);

// True when folder is root or lies below it; both normalised (and case-folded where the system
// ignores case) by the caller.
bool IsSameOrInside(std::string_view folder, std::string_view root, char separator);

}  // namespace hangarscan
