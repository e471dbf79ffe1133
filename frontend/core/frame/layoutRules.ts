// Which paths are shown without the sidebar, top bar and footer.

const SIGNED_OUT_BARE = new Set(['/login', '/signup', '/accept-invite', '/forgot-password', '/reset-password', '/verify-email']);

export function isBareLayout(path: string, isAuthenticated: boolean): boolean {
  if (path.startsWith('/public/invoice/') || path.startsWith('/public/payment/')) return true;
  return !isAuthenticated && SIGNED_OUT_BARE.has(path);
}
