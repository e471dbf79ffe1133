/**
 * Addresses HR documents hand out: signing links for people outside the app, and the public
 * addresses of stored signature images. Links never carry the shell's private origin.
 */
import { buildPublicAssetUrl } from '@/core/api/publicAsset';

/**
 * The signing page of a token: the service's own link (`sign_url`), which it builds from its one
 * public address; without one, the page under the public link base. '' without a token.
 */
export function signingLink(token: unknown, publicBase: string, serviceLink?: unknown): string {
  if (typeof token !== 'string' || !token) return '';
  if (typeof serviceLink === 'string' && /^https?:\/\//i.test(serviceLink)) return serviceLink;
  const base = publicBase.replace(/\/+$/, '');
  if (/^https?:\/\//i.test(base)) return `${base}/contracts/sign?token=${encodeURIComponent(token)}`;
  return '';
}

/** The last path segment of a stored path ("a/b/c.png" -> "c.png"). */
const lastSegment = (path: string) => path.split(/[\\/]/).filter(Boolean).pop() ?? '';

/** An employer signature's image: the public uploads folder of employer signatures, by file name. */
export function employerSignatureImageUrl(apiBase: string, signaturePath: unknown): string | undefined {
  if (typeof signaturePath !== 'string' || !signaturePath.trim()) return undefined;
  if (/^https?:\/\//i.test(signaturePath.trim())) return signaturePath.trim();
  const name = lastSegment(signaturePath.trim());
  return name ? buildPublicAssetUrl(apiBase, `/uploads/employer_signatures/${name}`) : undefined;
}

/**
 * A signer's stored image on the public page: absolute addresses pass; otherwise the server's
 * folder prefix is removed, "/uploads/..." is served under "/public", and the API base goes in front.
 */
export function signedImageUrl(apiBase: string, stored: unknown, serverPrefix = ''): string | undefined {
  if (typeof stored !== 'string' || !stored.trim()) return undefined;
  let path = stored.trim();
  if (/^https?:\/\//i.test(path)) return path;
  if (serverPrefix && path.startsWith(serverPrefix)) path = path.slice(serverPrefix.length);
  if (!path.startsWith('/')) path = `/${path}`;
  if (path.startsWith('/uploads/') && !path.includes('/public/')) path = `/public${path}`;
  path = path.replace(/\/{2,}/g, '/');
  return apiBase.replace(/\/+$/, '') + path;
}
