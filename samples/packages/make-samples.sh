#!/bin/sh
# Rebuilds the sample packages from src/. sample.docx is written by our own package writer (the
# loom_opc tests rebuild it and compare bytes: set LOOM_REGENERATE_SAMPLES=1 when running them to
# rewrite it). sample.xlsx and sample.odt are packed with Info-ZIP's zip (Debian package "zip"),
# so that the readers also meet another writer's layout: the workbook is zipped to a pipe (data
# descriptors after each entry, extra fields with Unix times and owners), the OpenDocument text has
# a stored "mimetype" first and a folder entry.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
stamp=198001010000
cd "$here/src/xlsx"
find . -exec touch -t $stamp {} +
rm -f "$here/sample.xlsx"
zip -q -D - '[Content_Types].xml' _rels/.rels xl/workbook.xml xl/_rels/workbook.xml.rels \
  xl/worksheets/sheet1.xml xl/styles.xml xl/sharedStrings.xml docProps/core.xml docProps/app.xml | cat >"$here/sample.xlsx"
cd "$here/src/odt"
find . -exec touch -t $stamp {} +
rm -f "$here/sample.odt"
zip -q -X -0 "$here/sample.odt" mimetype
zip -q -X -r "$here/sample.odt" META-INF content.xml styles.xml meta.xml
