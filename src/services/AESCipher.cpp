#include "services/AESCipher.hpp"

#include <openssl/evp.h>
#include <spdlog/spdlog.h>

#include <array>
#include <climits>
#include <memory>

#include "services/Base64.hpp"

namespace {

constexpr std::array<uint8_t, AESCipher::BlockSize> kZeroIv{};

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

std::optional<std::vector<uint8_t>> RunCipher(bool encrypt, std::span<const uint8_t> in,
                                              std::span<const uint8_t, AESCipher::KeySize> key,
                                              std::span<const uint8_t, AESCipher::BlockSize> iv, bool pad) {
    if (!pad && in.size() % AESCipher::BlockSize != 0) return std::nullopt;
    // EVP counts in int; room for one block of padding must be left too.
    if (in.size() > static_cast<size_t>(INT_MAX) - AESCipher::BlockSize) return std::nullopt;

    // Fetched once: looking the algorithm up again in every call cost more than ciphering a saved record.
    static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    if (!cipher) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    if (EVP_CipherInit_ex2(ctx.get(), cipher, key.data(), iv.data(), encrypt ? 1 : 0, nullptr) != 1)
        return std::nullopt;
    if (EVP_CIPHER_CTX_set_padding(ctx.get(), pad ? 1 : 0) != 1) return std::nullopt;

    std::vector<uint8_t> out(in.size() + AESCipher::BlockSize);
    int written = 0;
    if (!in.empty() &&
        EVP_CipherUpdate(ctx.get(), out.data(), &written, in.data(), static_cast<int>(in.size())) != 1)
        return std::nullopt;
    int tail = 0;
    // With padding on, this is where a wrong key or a cut-off text shows up.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &tail) != 1) return std::nullopt;
    out.resize(static_cast<size_t>(written) + static_cast<size_t>(tail));
    return out;
}

std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Code points, not bytes: the input is normally ASCII Base64, but a damaged one need not be.
size_t CountCharacters(std::string_view text) {
    size_t count = 0;
    for (const char c : text)
        if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace

std::optional<std::vector<uint8_t>> AESCipher::EncryptBytes(std::span<const uint8_t> plain,
                                                            std::span<const uint8_t, KeySize> key,
                                                            std::span<const uint8_t, BlockSize> iv,
                                                            bool pad) {
    return RunCipher(true, plain, key, iv, pad);
}

std::optional<std::vector<uint8_t>> AESCipher::DecryptBytes(std::span<const uint8_t> cipher,
                                                            std::span<const uint8_t, KeySize> key,
                                                            std::span<const uint8_t, BlockSize> iv,
                                                            bool pad) {
    return RunCipher(false, cipher, key, iv, pad);
}

std::string AESCipher::AES256_encrypt(std::string_view Input, std::string_view key) {
    if (key.size() != KeySize) {
        // The plain text may be player data and the key is a secret: only the length is worth saying.
        spdlog::warn("AES256_encrypt // key must be {} bytes, got {}", KeySize, key.size());
        return "";
    }
    const auto cipher = EncryptBytes(AsBytes(Input), AsBytes(key).first<KeySize>(), kZeroIv, true);
    if (!cipher) {
        spdlog::warn("AES256_encrypt // cipher failed on {} bytes", Input.size());
        return "";
    }
    return Base64::Encode({reinterpret_cast<const char*>(cipher->data()), cipher->size()});
}

std::string AESCipher::AES256_decrypt(std::string_view Input, std::string_view key) {
    std::optional<std::vector<uint8_t>> plain;
    if (key.size() == KeySize) {
        if (const auto cipher = Base64::Decode(Input); cipher && !cipher->empty())
            plain = DecryptBytes(AsBytes(*cipher), AsBytes(key).first<KeySize>(), kZeroIv, true);
    }
    if (!plain) {
        spdlog::warn("AES256_decrypt //{}//{}", Input, CountCharacters(Input));
        return "";
    }
    return {reinterpret_cast<const char*>(plain->data()), plain->size()};
}
