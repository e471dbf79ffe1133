import { http } from '@/core/api';
import { isObject } from '@/core/lib/reply';
import { useResource } from '@/core/lib/useResource';

/** The service's public address as mailed links use it. */
async function linkBase(): Promise<{ url: string; loopback: boolean }> {
  const reply = await http.request('/service/public-address');
  const data = isObject(reply) && isObject(reply.data) ? reply.data : {};
  return { url: typeof data.public_url === 'string' ? data.public_url : '', loopback: data.is_loopback === true };
}

/**
 * Shown where links are mailed while the public address is this computer's own: a phone
 * cannot open such a link, so the user learns it before sending, not from the employee.
 */
export default function LoopbackLinkWarning() {
  const base = useResource(linkBase, []);
  if (!base.data?.loopback) return null;
  return (
    <p role="note" className="rounded border border-amber-600 bg-amber-50 p-2 text-sm text-amber-950">
      Mailed links point at this computer ({base.data.url}), which the employee&apos;s phone cannot open. Set the public address
      (VESSRA_PUBLIC_URL) so that links work from anywhere.
    </p>
  );
}
