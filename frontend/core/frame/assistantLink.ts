// "Try Vessra AI" opens the assistant chat service with the stored access token.

type Reader = Pick<Storage, 'getItem'>;

export function storedAccessToken(storage: Reader): string | null {
  const raw = storage.getItem('tokens');
  if (raw) {
    try {
      const tokens = JSON.parse(raw);
      const direct = tokens?.access_token;
      if (typeof direct === 'string' && direct) return direct;
      const nested = tokens?.message?.access_token;
      if (typeof nested === 'string' && nested) return nested;
    } catch {
      /* unreadable set: fall back to the plain copy */
    }
  }
  return storage.getItem('access_token') || null;
}

export function assistantUrl(base: string, token: string | null): string {
  if (!token) return base;
  try {
    const url = new URL(base);
    url.searchParams.set('token', token);
    return url.toString();
  } catch {
    return `${base}${base.includes('?') ? '&' : '?'}token=${encodeURIComponent(token)}`;
  }
}
