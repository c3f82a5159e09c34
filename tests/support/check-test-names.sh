#!/bin/sh
# Every case of a parameterised suite must be listed under a name of its own
# words. A suite without a name generator is listed by the printed value of its
# case, without the "# GetParam() =" note that ctest adds to a generated name;
# such a listing is unreadable (or the raw bytes of the case's struct).
# usage: check-test-names.sh CTEST   (run in the build directory)
ctest="${1:-ctest}"
listing="$("$ctest" -N)" || exit 2
unnamed="$(printf '%s\n' "$listing" | grep -E '^ +Test +#[0-9]+: [^ /]+/[^ /]+\.[^ /]+/' | grep -v '  # GetParam() =')"
if [ -n "$unnamed" ]; then
    echo "parameterised cases without a name generator:"
    printf '%s\n' "$unnamed"
    exit 1
fi
count="$(printf '%s\n' "$listing" | grep -c '  # GetParam() =')"
echo "every one of the $count parameterised cases has a name"
