// The game's symmetric cipher: AES-256 in CBC mode with PKCS#7 padding, carried as Base64 text.
//
// The text interface is what saves and service payloads use: the key is the UTF-8 bytes of the key
// text and must be exactly 32 bytes (bytes, not characters); the initialisation vector is 16 zero
// bytes, so equal plain texts under one key give equal cipher texts — the stored formats depend on
// that, so do not "fix" it here. Neither call throws; a failure answers "" and writes one warning.
// - AES256_encrypt fails only for a key that is not 32 bytes (short of OpenSSL itself failing).
// - AES256_decrypt fails for a key that is not 32 bytes, an input that is not strict Base64 (see
//   Base64.hpp), a cipher text that is empty or not whole 16-byte blocks, and bad padding (which is
//   what a wrong key almost always gives). Its warning is "AES256_decrypt //<Input>//<length of
//   Input in characters>": the input is cipher text, not a secret, and it is what one needs to
//   reproduce the failure. The key is never logged by either call.
//
// The byte interface below is the bare CBC core, with any key and IV, padding optional; it answers
// nullopt instead of logging, and without padding the input must be whole blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class AESCipher {
public:
    static constexpr size_t KeySize = 32;
    static constexpr size_t BlockSize = 16;

    static std::string AES256_encrypt(std::string_view Input, std::string_view key);
    static std::string AES256_decrypt(std::string_view Input, std::string_view key);

    static std::optional<std::vector<uint8_t>> EncryptBytes(std::span<const uint8_t> plain,
                                                            std::span<const uint8_t, KeySize> key,
                                                            std::span<const uint8_t, BlockSize> iv, bool pad);
    static std::optional<std::vector<uint8_t>> DecryptBytes(std::span<const uint8_t> cipher,
                                                            std::span<const uint8_t, KeySize> key,
                                                            std::span<const uint8_t, BlockSize> iv, bool pad);
};
