#!/usr/bin/env bash
# Writes the seed corpus of fuzz_load: one small valid file per format (and a few variants),
# each with its format byte appended (the index in image_decoders/file_type.h's Format).
# Needs ImageMagick, netpbm and the OpenEXR headers; the outputs are committed.
set -euo pipefail
out="$(cd "$(dirname "$0")" && pwd)/corpus/fuzz_load"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
cd "$work"

# A 16x12 picture with colour, a gradient and a transparent corner.
convert -size 16x12 gradient:red-blue -alpha set -region 5x4+0+0 -alpha transparent +region base.png

seed() {  # seed NAME FORMAT_INDEX FILE
    cat "$3" > "$out/$1"
    printf "\\x$(printf %02x "$2")" >> "$out/$1"
}

convert base.png png.png && seed png 0 png.png
convert base.png -depth 16 PNG64:png16.png && seed png16 0 png16.png
convert base.png -colors 8 PNG8:png8.png && seed png_palette 0 png8.png
convert base.png -interlace PNG png_interlaced.png && seed png_interlaced 0 png_interlaced.png
convert base.png -background white -flatten -quality 90 jpg.jpg && seed jpeg 1 jpg.jpg
convert base.png -background white -flatten -interlace JPEG prog.jpg && seed jpeg_progressive 1 prog.jpg
convert base.png -colorspace Gray gray.jpg && seed jpeg_gray 1 gray.jpg
convert base.png -background white -flatten -colorspace CMYK cmyk.jpg && seed jpeg_cmyk 1 cmyk.jpg
convert base.png gif.gif && seed gif 2 gif.gif
convert -delay 10 base.png \( base.png -flop \) -loop 0 anim.gif && seed gif_animated 2 anim.gif
convert base.png -quality 80 webp.webp && seed webp 3 webp.webp
convert base.png -define webp:lossless=true lossless.webp && seed webp_lossless 3 lossless.webp
convert -delay 10 base.png \( base.png -flop \) -loop 0 anim.webp && seed webp_animated 3 anim.webp
convert base.png -background white -flatten ppm.ppm && seed pnm_ppm 4 ppm.ppm
convert base.png -colorspace Gray pgm.pgm && seed pnm_pgm 4 pgm.pgm
convert base.png -monochrome pbm.pbm && seed pnm_pbm 4 pbm.pbm
convert base.png pam.pam && seed pnm_pam 4 pam.pam
convert base.png -background white -flatten -compress none ascii.ppm && seed pnm_ascii 4 ascii.ppm
convert base.png tif.tif && seed tiff 5 tif.tif
convert base.png -depth 16 -compress lzw tif16.tif && seed tiff16 5 tif16.tif
convert base.png -colorspace Gray -compress zip gray.tif && seed tiff_gray 5 gray.tif
convert base.png -define tiff:tile-geometry=16x16 -compress zip tiles.tif && seed tiff_tiles 5 tiles.tif
convert base.png -interlace Plane planes.tif && seed tiff_planes 5 planes.tif
convert base.png -alpha set -define tiff:alpha=associated assoc.tif && seed tiff_associated 5 assoc.tif
convert base.png -colors 8 -type Palette palette.tif && seed tiff_palette 5 palette.tif
convert base.png -monochrome -compress fax bilevel.tif && seed tiff_bilevel 5 bilevel.tif
convert base.png tga.tga && seed tga 6 tga.tga
convert base.png -compress RLE rle.tga && seed tga_rle 6 rle.tga
convert base.png -define dds:compression=dxt1 dxt1.dds && seed dds_dxt1 7 dxt1.dds
convert base.png -define dds:compression=dxt5 dxt5.dds && seed dds_dxt5 7 dxt5.dds
convert base.png -define dds:compression=none raw.dds && seed dds_raw 7 raw.dds
convert base.png bmp.bmp && seed bmp 8 bmp.bmp
convert base.png -background white -flatten -type palette BMP3:bmp8.bmp && seed bmp_palette 8 bmp8.bmp
convert base.png ico.ico && seed ico 9 ico.ico
convert base.png hdr.hdr && seed hdr 10 hdr.hdr
# farbfeld: magic, big-endian width and height, then 16-bit big-endian RGBA.
{ printf 'farbfeld\x00\x00\x00\x10\x00\x00\x00\x0c'; convert base.png -depth 16 -endian MSB rgba:-; } > ff.ff
seed farbfeld 12 ff.ff

# Photos that ask to be turned upright: an EXIF orientation in each format that carries one.
convert base.png -orient left-bottom oriented.tif && seed tiff_oriented 5 oriented.tif
python3 - <<'PY'
import struct, zlib
# A little-endian EXIF block whose first directory holds Orientation = 6.
exif = b"II*\0" + struct.pack("<IHHHIHHI", 8, 1, 0x0112, 3, 1, 6, 0, 0)
jpeg = open("jpg.jpg", "rb").read()
app1 = b"Exif\0\0" + exif
open("oriented.jpg", "wb").write(jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(app1) + 2) + app1 + jpeg[2:])
png = open("png.png", "rb").read()
chunk = b"eXIf" + exif
chunk = struct.pack(">I", len(exif)) + chunk + struct.pack(">I", zlib.crc32(chunk))
open("oriented.png", "wb").write(png[:33] + chunk + png[33:])
PY
seed jpeg_oriented 1 oriented.jpg
seed png_oriented 0 oriented.png

cat > exr.cpp <<'CPP'
#include <ImfRgbaFile.h>
#include <vector>
int main() {
    std::vector<Imf::Rgba> px;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) px.emplace_back(x / 15.0f, y / 11.0f, 0.5f, x < 4 ? 0.0f : 1.0f);
    Imf::RgbaOutputFile file("exr.exr", 16, 12, Imf::WRITE_RGBA);
    file.setFrameBuffer(px.data(), 1, 16);
    file.writePixels(12);
}
CPP
g++ -std=c++17 exr.cpp -o exr $(pkg-config --cflags --libs OpenEXR) && ./exr && seed exr 11 exr.exr
ls -l "$out"
