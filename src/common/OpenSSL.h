#pragma once
// OpenSSL, loaded once at run time by file name when it is installed: the few functions the TLS layer
// of the mail client calls. Nothing links to it, so the program runs without it and offers secure
// mail connections only when it loaded.
#include <cstddef>

// Opaque OpenSSL objects.
struct ssl_st;
struct ssl_ctx_st;
struct ssl_method_st;
struct bio_st;
struct bio_method_st;
struct x509_st;
struct x509_store_st;
struct X509_VERIFY_PARAM_st;

struct TOpenSSLApi {
  // 1.1 and later; the legacy 1.0 libraries have SSL_library_init and SSLv23_client_method instead.
  int (*OPENSSL_init_ssl)(unsigned long long, const void*) = nullptr;
  int (*SSL_library_init)() = nullptr;
  const ssl_method_st* (*TLS_client_method)() = nullptr;
  ssl_ctx_st* (*SSL_CTX_new)(const ssl_method_st*) = nullptr;
  void (*SSL_CTX_free)(ssl_ctx_st*) = nullptr;
  long (*SSL_CTX_ctrl)(ssl_ctx_st*, int, long, void*) = nullptr;
  void (*SSL_CTX_set_verify)(ssl_ctx_st*, int, int (*)(int, void*)) = nullptr;
  int (*SSL_CTX_set_default_verify_paths)(ssl_ctx_st*) = nullptr;
  x509_store_st* (*SSL_CTX_get_cert_store)(const ssl_ctx_st*) = nullptr;
  ssl_st* (*SSL_new)(ssl_ctx_st*) = nullptr;
  void (*SSL_free)(ssl_st*) = nullptr;
  void (*SSL_set_bio)(ssl_st*, bio_st*, bio_st*) = nullptr;
  int (*SSL_connect)(ssl_st*) = nullptr;
  int (*SSL_read)(ssl_st*, void*, int) = nullptr;
  int (*SSL_write)(ssl_st*, const void*, int) = nullptr;
  int (*SSL_shutdown)(ssl_st*) = nullptr;
  int (*SSL_get_error)(const ssl_st*, int) = nullptr;
  long (*SSL_ctrl)(ssl_st*, int, long, void*) = nullptr;
  X509_VERIFY_PARAM_st* (*SSL_get0_param)(ssl_st*) = nullptr;
  long (*SSL_get_verify_result)(const ssl_st*) = nullptr;

  bio_st* (*BIO_new)(const bio_method_st*) = nullptr;
  const bio_method_st* (*BIO_s_mem)() = nullptr;
  int (*BIO_free)(bio_st*) = nullptr;
  int (*BIO_read)(bio_st*, void*, int) = nullptr;
  int (*BIO_write)(bio_st*, const void*, int) = nullptr;
  long (*BIO_ctrl)(bio_st*, int, long, void*) = nullptr;
  unsigned long (*ERR_get_error)() = nullptr;
  void (*ERR_error_string_n)(unsigned long, char*, size_t) = nullptr;
  void (*ERR_clear_error)() = nullptr;
  int (*X509_VERIFY_PARAM_set1_host)(X509_VERIFY_PARAM_st*, const char*, size_t) = nullptr;
  int (*X509_VERIFY_PARAM_set1_ip_asc)(X509_VERIFY_PARAM_st*, const char*) = nullptr;
  x509_st* (*d2i_X509)(x509_st**, const unsigned char**, long) = nullptr;
  int (*X509_STORE_add_cert)(x509_store_st*, x509_st*) = nullptr;
  void (*X509_free)(x509_st*) = nullptr;
  const char* (*X509_verify_cert_error_string)(long) = nullptr;

  bool Legacy = false;  // the 1.0 libraries: no minimum protocol control, options instead
};

// Loads the libraries on the first call (the current names first, then the legacy ones) and
// initialises them; nullptr when none is installed or one lacks a function the TLS layer needs.
// Safe to call from any thread.
const TOpenSSLApi* OpenSSL();
inline bool OpenSSLLoaded() { return OpenSSL() != nullptr; }
