#include "Modules/ImageConversion/PNGReader.h"

#include <png.h>

#include <csetjmp>
#include <new>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

struct PNGReaderState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
};

namespace
{
void ReadFromStream(png_structp png, png_bytep data, png_size_t length)
{
    FILE* file = static_cast<FILE*>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, file) != length)
        png_error(png, "Read Error");
}

// libpng's own messages would go to standard error; the engine's log takes them.
void ReportError(png_structp png, png_const_charp message)
{
    LogMessage(message, 0, "", 0, kLogModeError, 0, 0, 0);
    png_longjmp(png, 1);
}

void ReportWarning(png_structp, png_const_charp) {}

// The jump of an error leaves this frame: no object with a destructor lives
// here between the jump point and libpng's calls.
bool ReadInfo(PNGReaderState& state, uint32_t& width, uint32_t& height)
{
    if (setjmp(png_jmpbuf(state.png)))
        return false;
    png_set_read_fn(state.png, state.file, &ReadFromStream);
    png_set_user_limits(state.png, PNGReader::kMaximumDimension, PNGReader::kMaximumDimension);
    png_read_info(state.png, state.info);
    width = png_get_image_width(state.png, state.info);
    height = png_get_image_height(state.png, state.info);
    return true;
}

bool ReadRows(PNGReaderState& state, uint8_t* destination, int32_t pitch, uint32_t height)
{
    if (setjmp(png_jmpbuf(state.png)))
        return false;
    png_set_expand(state.png);
    png_set_strip_16(state.png);
    png_set_gray_to_rgb(state.png);
    png_set_filler(state.png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(state.png);
    png_read_update_info(state.png, state.info);
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t row = 0; row < height; ++row)
            png_read_row(state.png, destination + static_cast<size_t>(row) * static_cast<size_t>(pitch), nullptr);
    return true;
}
} // namespace

PNGReader::PNGReader()
{
    m_State = new (kMemTexture, alignof(PNGReaderState), __FILE__, __LINE__) PNGReaderState;
    m_State->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &ReportError, &ReportWarning);
    if (m_State->png != nullptr)
        m_State->info = png_create_info_struct(m_State->png);
    m_Error = m_State->png == nullptr || m_State->info == nullptr;
}

PNGReader::~PNGReader()
{
    if (m_State == nullptr)
        return;
    if (m_State->png != nullptr)
        png_destroy_read_struct(&m_State->png, m_State->info != nullptr ? &m_State->info : nullptr, nullptr);
    m_State->~PNGReaderState();
    FreeMemory(m_State, kMemTexture);
}

bool PNGReader::ReadHeader(FILE* file)
{
    if (m_Error || m_HeaderRead || file == nullptr)
    {
        m_Error = true;
        return false;
    }
    m_State->file = file;
    if (!ReadInfo(*m_State, m_Width, m_Height))
    {
        m_Error = true;
        return false;
    }
    m_HeaderRead = true;
    return true;
}

bool PNGReader::DecodeRGBA32(uint8_t* destination, int32_t pitch)
{
    if (m_Error || !m_HeaderRead || destination == nullptr || pitch < 0 ||
        static_cast<uint64_t>(pitch) < static_cast<uint64_t>(m_Width) * 4u)
    {
        m_Error = true;
        return false;
    }
    if (!ReadRows(*m_State, destination, pitch, m_Height))
    {
        m_Error = true;
        return false;
    }
    return true;
}
