// What a decoder step tells the one that called it: go on, or abandon the whole file (after its
// own report).
#pragma once

namespace hangarscan {

enum class Flow { GoOn, Abandon };

}  // namespace hangarscan
