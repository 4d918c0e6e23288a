// printf-style formatting whose arguments are checked when compiling. The compiler's own check would do, but for its
// refusing a LONG or a DWORD for "%d".
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace tev::gfx {

template <class... Args>
class CheckedFormat {
public:
    consteval CheckedFormat(const char* text) : text_(text) {
        std::string_view rest = text;
        (Require(Accepts<Args>(NextConversion(rest))), ...);
        Require(NextConversion(rest).empty());
    }

    const char* c_str() const { return text_; }

private:
    static void FormatDoesNotMatchItsArguments();

    static consteval void Require(bool matches) {
        if (!matches)
            FormatDoesNotMatchItsArguments();
    }

    static consteval std::string_view NextConversion(std::string_view& rest) {
        for (size_t start = rest.find('%'); start != std::string_view::npos; start = rest.find('%')) {
            const size_t end = rest.find_first_of("%cdfpsuxX", start + 1) + 1;
            const std::string_view conversion = rest.substr(start, end - start);
            rest.remove_prefix(end);
            if (conversion != "%%")
                return conversion;
        }
        return {};
    }

    template <class T>
    static consteval bool Accepts(std::string_view conversion) {
        if (conversion.empty())
            return false;
        if (conversion.back() == 's')
            return std::is_convertible_v<T, const char*>;
        if (conversion.back() == 'p')
            return std::is_pointer_v<T> || std::is_null_pointer_v<T>;
        if (conversion.back() == 'f')
            return std::is_floating_point_v<T>;
        if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
            const bool wide =
                conversion.find("ll") != std::string_view::npos || conversion.find('z') != std::string_view::npos;
            return (sizeof(T) == 8) == wide;
        }
        return false;
    }

    const char* text_;
};

template <class... Args>
using FormatFor = CheckedFormat<std::type_identity_t<Args>...>;

// Cuts the text to fit, and always terminates it.
void FormatUnchecked(char* buffer, size_t size, const char* format, ...);

template <size_t Size, class... Args>
void FormatInto(char (&buffer)[Size], FormatFor<Args...> format, Args... args) {
    FormatUnchecked(buffer, Size, format.c_str(), args...);
}

constexpr size_t kMaxLineSize = 1024;

template <class... Args>
std::string Format(FormatFor<Args...> format, Args... args) {
    char text[kMaxLineSize];
    FormatInto(text, format, args...);
    return text;
}

}  // namespace tev::gfx
