#!/usr/bin/env bash
# The Secret Service backend against a real gnome-keyring in a private D-Bus session, and the
# answer when no Secret Service can be reached. Usage: keyring_test.sh PATH/TO/quorvel-invoke
set -uo pipefail
driver="$1"

if [ -z "${QUORVEL_KEYRING_INNER:-}" ]; then
  for tool in dbus-run-session gnome-keyring-daemon secret-tool gdbus; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
  done
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/home" "$work/data" "$work/config" "$work/cache" "$work/runtime"
  chmod 700 "$work/runtime"
  unset DISPLAY WAYLAND_DISPLAY GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
  export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
    XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
  status=0
  QUORVEL_KEYRING_INNER=1 timeout 100 dbus-run-session -- "$0" "$driver" 2>"$work/session.log" || status=$?
  # With no session bus at all (the address names a socket that does not exist).
  QUORVEL_KEYRING_INNER=2 DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-such-bus" "$0" "$driver" || status=1
  if [ "$status" -ne 0 ]; then
    echo "--- session log" >&2
    cat "$work/session.log" >&2
  fi
  exit "$status"
fi

passed=0
failed=0
check() {  # label, expected, actual
  if [ "$2" == "$3" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3" >&2
  fi
}
check_prefix() {  # label, prefix, actual
  if [ "${3#"$2"}" != "$3" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL %s\n  expected prefix: %s\n  actual:          %s\n' "$1" "$2" "$3" >&2
  fi
}
ask() { printf '%s\n' "$1" | "$driver" --system-keyring 2>/dev/null; }
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit $?
}

no_access="Couldn't access platform secure storage: "

if [ "$QUORVEL_KEYRING_INNER" == 2 ]; then
  check_prefix "no bus: save" "{\"err\":\"无法保存 openai 凭据: $no_access" \
    "$(ask '{"cmd":"llm_save_key","args":{"provider":"openai","apiKey":"sk-abc"}}')"
  check_prefix "no bus: get" "{\"err\":\"无法读取 openai 凭据: $no_access" \
    "$(ask '{"cmd":"llm_get_key","args":{"provider":"openai"}}')"
  check_prefix "no bus: status" "{\"err\":\"无法读取 openai 凭据: $no_access" \
    "$(ask '{"cmd":"llm_key_status","args":{"provider":"openai"}}')"
  check_prefix "no bus: clear" "{\"err\":\"无法删除 openai 凭据: $no_access" \
    "$(ask '{"cmd":"llm_clear_key","args":{"provider":"openai"}}')"
  check_prefix "no bus: weread save" "{\"err\":\"无法保存微信读书凭据: $no_access" \
    "$(ask '{"cmd":"weread_save_key","args":{"apiKey":"wrk-abcdef"}}')"
  check_prefix "no bus: weread status" "{\"err\":\"无法读取微信读书凭据: $no_access" \
    "$(ask '{"cmd":"weread_key_status"}')"
  check_prefix "no bus: weread clear" "{\"err\":\"无法删除微信读书凭据: $no_access" \
    "$(ask '{"cmd":"weread_clear_key"}')"
  check "no bus: the key is not in the message" "" \
    "$(ask '{"cmd":"llm_save_key","args":{"provider":"openai","apiKey":"sk-abc"}}' | grep -o sk-abc)"
  finish
fi

# Inside the private session: start the keyring with its login collection unlocked.
printf 'test-password' | gnome-keyring-daemon --unlock --components=secrets >/dev/null
for _ in $(seq 1 50); do
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null | grep -q true && break
  sleep 0.1
done
lookup() { secret-tool lookup service quorvel account "$1" 2>/dev/null; }

check "never saved: get" '{"ok":null}' "$(ask '{"cmd":"llm_get_key","args":{"provider":"openai"}}')"
check "never saved: status" '{"ok":false}' "$(ask '{"cmd":"llm_key_status","args":{"provider":"openai"}}')"
check "never saved: clear" '{"ok":null}' "$(ask '{"cmd":"llm_clear_key","args":{"provider":"openai"}}')"

# Round trip in one process: save (trimmed), read back, status, replace, clear.
out="$(printf '%s\n' \
  '{"cmd":"llm_save_key","args":{"provider":"openai","apiKey":"  sk-abc\t"}}' \
  '{"cmd":"llm_get_key","args":{"provider":"openai"}}' \
  '{"cmd":"llm_key_status","args":{"provider":"openai"}}' \
  '{"cmd":"llm_save_key","args":{"provider":"openai","apiKey":"sk-second"}}' \
  '{"cmd":"llm_get_key","args":{"provider":"openai"}}' | "$driver" --system-keyring 2>/dev/null)"
check "round trip" $'{"ok":null}\n{"ok":"sk-abc"}\n{"ok":true}\n{"ok":null}\n{"ok":"sk-second"}' "$out"
check "stored as text that secret-tool reads" "sk-second" "$(lookup llm-key-openai)"
check "a save replaces the item" "1" \
  "$(secret-tool search --all service quorvel account llm-key-openai 2>&1 | grep -c '^label')"
check "clear" '{"ok":null}' "$(ask '{"cmd":"llm_clear_key","args":{"provider":"openai"}}')"
check "cleared: secret-tool finds nothing" "" "$(lookup llm-key-openai)"
check "cleared: status" '{"ok":false}' "$(ask '{"cmd":"llm_key_status","args":{"provider":"openai"}}')"

check "non-ASCII key" '{"ok":null}' "$(ask '{"cmd":"llm_save_key","args":{"provider":"custom","apiKey":"密钥🔑x"}}')"
check "non-ASCII key read back" '{"ok":"密钥🔑x"}' "$(ask '{"cmd":"llm_get_key","args":{"provider":"custom"}}')"
check "non-ASCII key as UTF-8" "密钥🔑x" "$(lookup llm-key-custom)"

long="$(printf 'a%.0s' $(seq 1 1281))"
check "too long" '{"err":"无法保存 deepseek 凭据: Attribute '"'"'password encoded as UTF-16'"'"' is longer than platform limit of 2560 chars"}' \
  "$(ask "{\"cmd\":\"llm_save_key\",\"args\":{\"provider\":\"deepseek\",\"apiKey\":\"$long\"}}")"
check "too long: nothing stored" "" "$(lookup llm-key-deepseek)"

# Items written by another tool.
printf '   ' | secret-tool store --label=blank service quorvel account llm-key-stepfun
check "blank item: get" '{"ok":null}' "$(ask '{"cmd":"llm_get_key","args":{"provider":"stepfun"}}')"
check "blank item: status" '{"ok":false}' "$(ask '{"cmd":"llm_key_status","args":{"provider":"stepfun"}}')"
# A save over what another tool stored for the entry replaces it: one item, holding the new key.
printf 'sk-outside' | secret-tool store --label=outside service quorvel account llm-key-stepfun
check "outside item: save over it" '{"ok":null}' \
  "$(ask '{"cmd":"llm_save_key","args":{"provider":"stepfun","apiKey":"sk-new"}}')"
check "outside item: the new key is read" '{"ok":"sk-new"}' "$(ask '{"cmd":"llm_get_key","args":{"provider":"stepfun"}}')"
check "outside item: one item left" "1" \
  "$(secret-tool search --all service quorvel account llm-key-stepfun 2>&1 | grep -c '^label')"
check "outside item: secret-tool reads the new key" "sk-new" "$(lookup llm-key-stepfun)"
printf '  sk-spaced  ' | secret-tool store --label=spaced service quorvel account llm-key-minimax
check "spaced item: get" '{"ok":"  sk-spaced  "}' "$(ask '{"cmd":"llm_get_key","args":{"provider":"minimax"}}')"
printf '\xff\xfe' | secret-tool store --label=binary service quorvel account llm-key-nvidia
check "not UTF-8" '{"err":"无法读取 nvidia 凭据: Data is not UTF-8 encoded"}' \
  "$(ask '{"cmd":"llm_get_key","args":{"provider":"nvidia"}}')"

# The WeChat Read key: saved and checked, never answered.
check "weread format" '{"err":"API Key 格式无效，应以 wrk- 开头"}' "$(ask '{"cmd":"weread_save_key","args":{"apiKey":"WRK-123"}}')"
check "weread save" '{"ok":null}' "$(ask '{"cmd":"weread_save_key","args":{"apiKey":" wrk-123456 "}}')"
check "weread stored" "wrk-123456" "$(lookup weread-api-key)"
check "weread status" '{"ok":true}' "$(ask '{"cmd":"weread_key_status"}')"
check "weread clear" '{"ok":null}' "$(ask '{"cmd":"weread_clear_key"}')"
check "weread clear again" '{"ok":null}' "$(ask '{"cmd":"weread_clear_key"}')"
check "weread status after clear" '{"ok":false}' "$(ask '{"cmd":"weread_key_status"}')"

# A locked collection (its unlock prompt cannot be shown here) is no storage access, never
# "no entry".
gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
  --method org.freedesktop.Secret.Service.Lock "[objectpath '/org/freedesktop/secrets/collection/login']" >/dev/null
check_prefix "locked: get" "{\"err\":\"无法读取 minimax 凭据: $no_access" \
  "$(ask '{"cmd":"llm_get_key","args":{"provider":"minimax"}}')"
check_prefix "locked: status" "{\"err\":\"无法读取 minimax 凭据: $no_access" \
  "$(ask '{"cmd":"llm_key_status","args":{"provider":"minimax"}}')"
check_prefix "locked: save" "{\"err\":\"无法保存 openai 凭据: $no_access" \
  "$(ask '{"cmd":"llm_save_key","args":{"provider":"openai","apiKey":"sk-x"}}')"
check_prefix "locked: clear" "{\"err\":\"无法删除 minimax 凭据: $no_access" \
  "$(ask '{"cmd":"llm_clear_key","args":{"provider":"minimax"}}')"

finish
