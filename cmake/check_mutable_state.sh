#!/bin/sh
# Fails when a library of the core holds a mutable object at namespace scope or a function's
# static one: every object in a writable data section (.data, .bss and their kin; not the
# read-only-after-relocation .data.rel.ro) but the compiler's own personality references.
# Usage: check_mutable_state.sh LIBRARY...
found=$(objdump -t -C "$@" | awk '$0 ~ / O / && $0 ~ /\.(data|bss)/ && $0 !~ /\.data\.rel\.ro/ &&
  $0 !~ /DW\.ref\.__gxx_personality_v0/')
if [ -n "$found" ]; then
  echo "mutable state in the core:" >&2
  echo "$found" >&2
  exit 1
fi
