// JPEG rows through libjpeg-turbo's scanline interface (TurboJPEG hands over only whole
// pictures): the same library and the same default decoding (accurate DCT, smooth chroma
// upsampling), with the file read piece by piece. The library reports errors by jumping back to
// the call that started the work, so each library call sits in a small function that sets the
// jump point and holds nothing that needs destroying.

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstring>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "image_decoders/byte_source.h"
#include "image_decoders/jpeg_frame.h"
#include "image_decoders/library_budget.h"
#include "image_decoders/limits.h"
#include "image_decoders/row_reader.h"

namespace zintara::image {
namespace {

// Progressive files with thousands of scans would eat the CPU; real ones have a dozen.
constexpr int kMaxScans = 500;
constexpr size_t kBufferBytes = size_t{64} << 10;

uint64_t round_up(uint64_t value, uint64_t step) { return (value + step - 1) / step * step; }

class JpegRows final : public RowReader {
  public:
    JpegRows(const ByteSource& source, std::stop_token stop) : source_(source), stop_(stop) {
        cinfo_.err = jpeg_std_error(&errors_);
        errors_.error_exit = on_error;
        errors_.emit_message = on_message;
        cinfo_.client_data = this;
        input_.init_source = [](j_decompress_ptr) {};
        input_.fill_input_buffer = fill_input;
        input_.skip_input_data = skip_input;
        input_.resync_to_restart = jpeg_resync_to_restart;
        input_.term_source = [](j_decompress_ptr) {};
        progress_.progress_monitor = on_progress;
    }
    JpegRows(const JpegRows&) = delete;
    JpegRows& operator=(const JpegRows&) = delete;
    ~JpegRows() override {
        if (created_) jpeg_destroy_decompress(&cinfo_);
    }

    std::optional<Error> open(const DecodeRequest& request) {
        if (!read_header()) return failure();
        if (cinfo_.data_precision != 8) return invalid_data("JPEG: only 8-bit samples are read");
        switch (cinfo_.jpeg_color_space) {
            case JCS_GRAYSCALE:
                cinfo_.out_color_space = JCS_GRAYSCALE;
                form_ = {8, 1};
                break;
            case JCS_YCbCr:
            case JCS_RGB:
                cinfo_.out_color_space = JCS_RGB;
                form_ = {8, 3};
                break;
            case JCS_CMYK:
            case JCS_YCCK:
                cinfo_.out_color_space = JCS_CMYK;
                form_ = {8, 4};
                break;
            default:
                return invalid_data("JPEG: unknown colour space");
        }
        size_ = {cinfo_.image_width, cinfo_.image_height};
        if (size_.width == 0 || size_.height == 0) return invalid_data("JPEG: empty image");
        if (auto error = check_memory_cap(row_bytes(), size_.height, 1, request.memory_cap)) {
            return error;
        }
        if (auto error = check_costs(request)) return error;
        keep_exif();
        if (!start()) return failure();
        if (cinfo_.output_components != form_.channels) return invalid_data("JPEG: odd components");
        if (harmful_warning_) return failure();
        return std::nullopt;
    }

  private:
    static JpegRows& self(j_common_ptr cinfo) {
        return *static_cast<JpegRows*>(cinfo->client_data);
    }

    [[noreturn]] static void on_error(j_common_ptr cinfo) {
        JpegRows& rows = self(cinfo);
        cinfo->err->format_message(cinfo, rows.message_);
        std::longjmp(rows.jump_, 1);
    }

    // Level -1 is a warning: corrupt data the library skipped or padded over.
    static void on_message(j_common_ptr cinfo, int level) {
        JpegRows& rows = self(cinfo);
        if (level >= 0 || rows.harmful_warning_) return;
        char text[JMSG_LENGTH_MAX];
        cinfo->err->format_message(cinfo, text);
        if (is_harmless_jpeg_warning(text)) return;
        rows.harmful_warning_ = true;
        std::memcpy(rows.message_, text, sizeof text);
    }

    static void on_progress(j_common_ptr cinfo) {
        JpegRows& rows = self(cinfo);
        if (rows.stop_.stop_requested()) {
            rows.cancelled_ = true;
            std::longjmp(rows.jump_, 1);
        }
        if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
            std::strcpy(rows.message_, "too many scans");
            std::longjmp(rows.jump_, 1);
        }
    }

    static boolean fill_input(j_decompress_ptr cinfo) {
        JpegRows& rows = self(reinterpret_cast<j_common_ptr>(cinfo));
        auto got = rows.source_.read_at(rows.offset_, rows.buffer_.get(), kBufferBytes);
        if (!got) rows.io_error_ = got.error();
        if (!got || got.value() == 0) {
            // The data ends: an end marker lets the library finish, and its warning fails us.
            static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
            WARNMS(cinfo, JWRN_JPEG_EOF);
            cinfo->src->next_input_byte = kEnd;
            cinfo->src->bytes_in_buffer = sizeof kEnd;
            return TRUE;
        }
        rows.offset_ += got.value();
        cinfo->src->next_input_byte = rows.buffer_.get();
        cinfo->src->bytes_in_buffer = got.value();
        return TRUE;
    }

    static void skip_input(j_decompress_ptr cinfo, long count) {
        if (count <= 0) return;
        jpeg_source_mgr& input = *cinfo->src;
        const auto skip = static_cast<size_t>(count);
        if (skip <= input.bytes_in_buffer) {
            input.next_input_byte += skip;
            input.bytes_in_buffer -= skip;
            return;
        }
        self(reinterpret_cast<j_common_ptr>(cinfo)).offset_ += skip - input.bytes_in_buffer;
        input.bytes_in_buffer = 0;
    }

    bool read_header() {
        if (setjmp(jump_) != 0) return false;
        jpeg_create_decompress(&cinfo_);
        created_ = true;
        cinfo_.src = &input_;
        cinfo_.progress = &progress_;
        jpeg_save_markers(&cinfo_, JPEG_APP0 + 1, 0xFFFF);
        jpeg_read_header(&cinfo_, TRUE);
        return true;
    }

    bool start() {
        if (setjmp(jump_) != 0) return false;
        jpeg_start_decompress(&cinfo_);
        return true;
    }

    bool read_scanline(uint8_t* out) {
        if (setjmp(jump_) != 0) return false;
        JSAMPROW row = out;
        return jpeg_read_scanlines(&cinfo_, &row, 1) == 1;
    }

    // Files whose scans each hold one component, and progressive ones, make the library keep
    // every coefficient of the picture; a file far too short for its picture is refused before.
    std::optional<Error> check_costs(const DecodeRequest& request) const {
        uint64_t all_blocks = 0;
        for (int i = 0; i < cinfo_.num_components; ++i) {
            const jpeg_component_info& c = cinfo_.comp_info[i];
            all_blocks += round_up(c.width_in_blocks, c.h_samp_factor) *
                          round_up(c.height_in_blocks, c.v_samp_factor);
        }
        if (cinfo_.progressive_mode || cinfo_.comps_in_scan < cinfo_.num_components) {
            if (auto error = check_library_buffers(all_blocks * DCTSIZE2 * 2, request)) {
                return error;
            }
        }
        // Huffman coding spends at least a bit on every block of a scan.
        uint64_t first_scan_blocks = 0;
        for (int i = 0; i < cinfo_.comps_in_scan; ++i) {
            const jpeg_component_info& c = *cinfo_.cur_comp_info[i];
            first_scan_blocks += uint64_t{c.width_in_blocks} * c.height_in_blocks;
        }
        if (!cinfo_.arith_code && source_.size() < first_scan_blocks / 8) {
            return invalid_data("JPEG: the data ends long before the picture does");
        }
        return std::nullopt;
    }

    void keep_exif() {
        for (jpeg_saved_marker_ptr m = cinfo_.marker_list; m != nullptr; m = m->next) {
            if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 &&
                std::memcmp(m->data, "Exif\0\0", 6) == 0) {
                exif_.assign(m->data, m->data + m->data_length);
                return;
            }
        }
    }

    Error failure() const {
        if (cancelled_) return cancelled();
        if (io_error_) return *io_error_;
        return invalid_data(std::string("JPEG: ") + message_);
    }

    std::optional<Error> decode_row(uint8_t* out) override {
        if (stop_.stop_requested()) return cancelled();
        if (!read_scanline(out) || harmful_warning_) return failure();
        return std::nullopt;
    }

    const ByteSource& source_;
    std::stop_token stop_;
    jpeg_decompress_struct cinfo_{};
    jpeg_error_mgr errors_{};
    jpeg_source_mgr input_{};
    jpeg_progress_mgr progress_{};
    std::jmp_buf jump_{};
    bool created_ = false;
    std::unique_ptr<uint8_t[]> buffer_ = std::make_unique_for_overwrite<uint8_t[]>(kBufferBytes);
    uint64_t offset_ = 0;  // of the first byte not yet handed to the library
    char message_[JMSG_LENGTH_MAX] = "";
    bool harmful_warning_ = false;
    bool cancelled_ = false;
    std::optional<Error> io_error_;
};

}  // namespace

Result<std::unique_ptr<RowReader>> jpeg_rows(const ByteSource& source,
                                             const DecodeRequest& request) {
    auto rows = std::make_unique<JpegRows>(source, request.stop);
    if (auto error = rows->open(request)) return *error;
    return std::unique_ptr<RowReader>(std::move(rows));
}

}  // namespace zintara::image
