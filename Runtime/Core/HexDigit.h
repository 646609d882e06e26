#pragma once
// The value of one hexadecimal digit, either case; -1 for any other byte.
inline int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Readers that treat a stray byte as the digit 0.
inline int HexDigitValueOrZero(char c)
{
    int value = HexDigitValue(c);
    return value < 0 ? 0 : value;
}
