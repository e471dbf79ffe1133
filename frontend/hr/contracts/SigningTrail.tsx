import { useAuth } from '@/core/auth/AuthState';
import { useResource } from '@/core/lib/useResource';
import { contractsApi, type Contract } from '../api';

/** Each step of a contract's signing, as the service recorded it (times in SAST). */
export default function SigningTrail({ contract }: { contract: Contract }) {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const trail = useResource(portfolioId === undefined ? null : () => contractsApi.trail(portfolioId, contract.id), [
    portfolioId,
    contract.id,
    contract.status,
    contract.version,
  ]);
  return (
    <section aria-labelledby="signing-record-heading">
      <h3 id="signing-record-heading" className="mb-1 font-semibold">
        Signing record
      </h3>
      {contract.sent_sha256 ? <p className="break-all text-xs">Fingerprint as sent (SHA-256): {contract.sent_sha256}</p> : null}
      {contract.final_sha256 ? <p className="break-all text-xs">Final signed PDF (SHA-256): {contract.final_sha256}</p> : null}
      {trail.loading ? <p>Loading…</p> : null}
      {trail.error ? <p className="text-destructive">The signing record could not be loaded: {trail.error}</p> : null}
      {trail.data && trail.data.length === 0 ? <p>Nothing sent yet.</p> : null}
      {trail.data && trail.data.length > 0 ? (
        <table className="mt-1 w-full text-xs">
          <thead>
            <tr className="border-b border-border text-left">
              {['Event', 'Time', 'By', 'Address', 'Device'].map((h) => (
                <th key={h} scope="col" className="px-1 py-1 font-medium">
                  {h}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {trail.data.map((e) => (
              <tr key={e.id} className="border-b border-border align-top">
                <td className="px-1 py-1">
                  {e.label}
                  {e.note ? <span className="block text-muted-foreground">{e.note}</span> : null}
                </td>
                <td className="px-1 py-1">{e.at_local}</td>
                <td className="px-1 py-1">
                  {e.signer_name}
                  {e.signer_email ? <span className="block text-muted-foreground">{e.signer_email}</span> : null}
                </td>
                <td className="px-1 py-1">{e.ip || '—'}</td>
                <td className="max-w-48 break-words px-1 py-1">{e.user_agent || '—'}</td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : null}
    </section>
  );
}
