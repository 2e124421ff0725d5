/* A library named as libcurl that exports none of its functions: on the
   tests' library path it stands for a system whose libcurl cannot be used. */
int vallumo_hollow_curl(void)
{
    return 0;
}
