# bench/run's rows for the PNG save: our writer (the Save As path, fsync
# included) beside QImage::save(…, "png") at Qt's defaults, in time and in
# file size (the size row's two values are megabytes, not milliseconds).
png_rows() {
  ours png-save png/png_bench SavePng QT_QPA_PLATFORM=offscreen TMPDIR="$work" -- --screen="$size"
  local png_ms="$ours_ms" png_peak="$ours_peak" png_mb
  png_mb="$(awk '$1 ~ /^SavePng(\/|$)/ { print $NF }' "$state/ours.out")"
  ours qt-png png/png_bench QImage_save_png QT_QPA_PLATFORM=offscreen TMPDIR="$work" -- --screen="$size"
  local qt_mb
  qt_mb="$(awk '$1 ~ /^QImage_save_png(\/|$)/ { print $NF }' "$state/ours.out")"
  row png-save "$size" "$png_ms" "QImage::save-png" "$ours_ms" "$png_peak" "$ours_peak" "<=0.5"
  row png-save-MB "$size" "${png_mb:--}" "QImage::save-png" "${qt_mb:--}" "-" "-" "<=1.1"
}
