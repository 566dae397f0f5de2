#!/usr/bin/env bash
# lint.sh PAGE - a manual page must render without a warning from mandoc or groff.
set -u
page=$1
out=$( { mandoc -T lint -W warning "$page"; groff -man -ww -z "$page"; } 2>&1 )
if [ -n "$out" ]; then
  echo "$out"
  exit 1
fi
# It must also render to text with its sections in place.
text=$(MANWIDTH=80 man -l "$page" 2>&1) || { echo "$text"; exit 1; }
for section in NAME SYNOPSIS DESCRIPTION OPTIONS DIAGNOSTICS "EXIT STATUS" ENVIRONMENT EXAMPLES; do
  grep -q "^$section" <<<"$text" || { echo "$page: section $section missing"; exit 1; }
done
