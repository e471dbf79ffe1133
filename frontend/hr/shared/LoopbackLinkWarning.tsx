import { useResource } from '@/core/lib/useResource';
import { publicAddressApi } from '../api';

/**
 * Shown where links are mailed while the public address is this computer's own: a phone
 * cannot open such a link, so the user learns it before sending, not from the employee.
 */
export default function LoopbackLinkWarning() {
  const base = useResource(publicAddressApi.read, []);
  if (!base.data?.is_loopback) return null;
  return (
    <p role="note" className="rounded border border-amber-600 bg-amber-50 p-2 text-sm text-amber-950">
      Mailed links point at this computer ({base.data.public_url}), which the employee&apos;s phone cannot open. Set the public
      address (VESSRA_PUBLIC_URL) so that links work from anywhere.
    </p>
  );
}
