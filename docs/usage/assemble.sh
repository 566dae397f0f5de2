#!/usr/bin/env bash
# assemble.sh - rewrites the "Usage" section of README.md from the pages in docs/usage/, one per
# program in the order of the road (preprocessor, builder, formatters). Headings go one level
# below the README's "## Usage".
set -eu
cd "$(dirname "$0")/../.."
{
  sed '/^## Usage$/q' README.md
  for p in zarvex bodrin kadnor tulvas brisal quelto; do
    echo
    awk 'NR == 1 { sub(/^#+ /, "### ") } NR > 1 && /^#+ / { sub(/^#+ /, "#### ") } { print }' "docs/usage/$p.md"
  done
} >README.md.new
mv README.md.new README.md
