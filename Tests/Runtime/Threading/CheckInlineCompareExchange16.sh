#!/bin/sh
# CheckInlineCompareExchange16.sh OBJDUMP NM FILE...
# Passes when every file's code holds "lock cmpxchg16b" and none calls an
# out-of-line 16-byte compare-exchange.
objdump="$1"; nm="$2"; shift 2
for file in "$@"; do
  count=$("$objdump" -d "$file" | grep -c 'lock cmpxchg16b')
  if [ "$count" -eq 0 ]; then
    echo "no inline lock cmpxchg16b in $file" >&2
    exit 1
  fi
  if "$nm" -u "$file" | grep -E '__atomic_compare_exchange(_16)?$|__sync_(val|bool)_compare_and_swap_16$'; then
    echo "$file calls an out-of-line 16-byte compare-exchange" >&2
    exit 1
  fi
  echo "$file: $count inline lock cmpxchg16b instructions"
done
