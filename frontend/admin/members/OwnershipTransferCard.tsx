import { useState } from 'react';
import { useAuth } from '@/core/auth/AuthState';
import { formatDateTime } from '@/core/lib/dates';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Field } from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { ownershipApi } from './api';
import { isOwner, memberName, type PortfolioMember } from './memberRules';

/**
 * Handing the business to another member: an owner offers it, the member accepts or declines,
 * and only then do the roles change. Shown to the owner making the offer and to its recipient.
 */
export function OwnershipTransferCard({ members, onChanged }: { members: PortfolioMember[]; onChanged: () => void }) {
  const { currentPortfolio, user, refreshPortfolios } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const iAmOwner = String(currentPortfolio?.role ?? '').toLowerCase() === 'owner';
  const me = String(user?.id ?? '');
  const offer = useResource(portfolioId ? () => ownershipApi.pending(portfolioId) : null, [portfolioId], {
    errorMessage: 'Failed to load the ownership offer',
  });
  const [to, setTo] = useState('');
  const [stayOwner, setStayOwner] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const act = useMutation((step: () => Promise<void>) => step(), [portfolioId], { errorMessage: 'The ownership offer failed' });
  const candidates = members.filter((m) => !isOwner(m) && String(m.id) !== me);
  const pending = offer.data;

  const run = async (step: () => Promise<void>) => {
    const result = await act.run(step);
    if (!result.ok) return;
    setConfirming(false);
    offer.reload();
    onChanged();
    void refreshPortfolios();
  };

  const toMe = pending && String(pending.to_user_id) === me;
  const fromMe = pending && String(pending.from_user_id) === me;
  if (!portfolioId || (!iAmOwner && !toMe)) return null;
  const chosen = candidates.find((m) => String(m.id) === to);

  return (
    <Card>
      <CardHeader>
        <CardTitle>Ownership</CardTitle>
        <CardDescription>A business always has at least one owner; ownership changes hands only once accepted.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-3">
        <ErrorBanner message={offer.error ?? act.error} />
        {toMe ? (
          <div className="flex flex-wrap items-center gap-2" role="status">
            <span>
              {pending.from_name} offers you the ownership of this business ({formatDateTime(pending.created_at)}).
            </span>
            <Button onClick={() => void run(() => ownershipApi.accept(portfolioId))} disabled={act.pending}>
              Accept ownership
            </Button>
            <Button variant="outline" onClick={() => void run(() => ownershipApi.decline(portfolioId))} disabled={act.pending}>
              Decline
            </Button>
          </div>
        ) : fromMe ? (
          <div className="flex flex-wrap items-center gap-2" role="status">
            <span>Waiting for {pending.to_name} to accept the ownership.</span>
            <Button variant="outline" onClick={() => void run(() => ownershipApi.decline(portfolioId))} disabled={act.pending}>
              Withdraw the offer
            </Button>
          </div>
        ) : (
          <div className="flex flex-wrap items-end gap-3">
            <Field label="Hand the ownership to" htmlFor="ownership-to">
              <Select id="ownership-to" className="w-64" value={to} onChange={(event) => setTo(event.target.value)}>
                <option value="">Choose a member…</option>
                {candidates.map((m) => (
                  <option key={m.id} value={String(m.id)}>
                    {memberName(m)} ({m.email})
                  </option>
                ))}
              </Select>
            </Field>
            <label className="flex items-center gap-2 text-sm">
              <input type="checkbox" checked={stayOwner} onChange={(event) => setStayOwner(event.target.checked)} />
              Stay an owner too (otherwise I become an admin)
            </label>
            <Button variant="outline" disabled={!chosen || act.pending} onClick={() => setConfirming(true)}>
              Offer ownership
            </Button>
          </div>
        )}
      </CardContent>
      <ConfirmDialog
        open={confirming}
        title="Offer the ownership?"
        text={`${chosen ? memberName(chosen) : ''} becomes an owner once they accept${stayOwner ? '' : '; you then become an admin'}.`}
        confirmLabel="Offer ownership"
        busyLabel="Offering…"
        busy={act.pending}
        onCancel={() => setConfirming(false)}
        onConfirm={() => void run(() => ownershipApi.offer(portfolioId, to, stayOwner ? 'owner' : 'admin'))}
      />
    </Card>
  );
}
