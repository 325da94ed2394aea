#!/usr/bin/env bash
# The shared library exports its public interface only: the client class,
# the records, the helpers and the frame reader, and none of its internals or
# test hooks (those are reached through the test-only library).
#   exports_test.sh <library file>
set -euo pipefail
library=${1:?library file}
# One name a line, without address, kind, or "vtable for" and the like.
symbols=$(nm -D --defined-only "$library" | c++filt |
  sed -E 's/^[0-9a-f]* +[A-Za-z] //; s/^(vtable|typeinfo|typeinfo name|VTT|guard variable) for //')
# The same without argument lists: internal types may appear as arguments.
names=$(nm -D --defined-only "$library" | c++filt | sed -E 's/^[0-9a-f]* +[A-Za-z] //; s/\(.*//')

status=0
for wanted in 'KozuMfpClinet::ConnectDevice()' 'KozuUtil::GetUint16(' \
  'kozu::frame::FrameReader::feed(' 'KozuMfpGetFileResult::KozuMfpGetFileResult(' \
  'KozuMfpProtoCol::GetErrDescription('; do
  if ! grep -qF "$wanted" <<<"$symbols"; then
    echo "not exported: $wanted" >&2
    status=1
  fi
done
for unwanted in 'ForTesting' 'kozu::tavik::' 'kozu::hidreply::' 'kozu::libusbreply::' \
  'kozu::replyfile::' 'kozu::scantiming::' 'kozu::printtiming::' 'kozu::exchange::' \
  'kozu::winusb::' 'kozu::usb::' 'UsbComm::' 'KozuMfpClientBase::'; do
  found=$(grep -F -e "$unwanted" <<<"$names" || true)
  if [ -n "$found" ]; then
    echo "exported, but internal: $unwanted" >&2
    echo "$found" >&2
    status=1
  fi
done
echo "$(wc -l <<<"$symbols") symbols exported"
exit "$status"
