import { useState } from 'react';
import { errorMessage } from '@/core/api';
import { PUBLIC_LINK_BASE } from '@/core/config';
import { useAuth } from '@/core/auth/AuthState';
import { formatSastDateTime } from '@/core/lib/dates';
import { toast } from '@/core/lib/toast';
import { Button, Dialog } from '@/core/ui';
import { contractsApi, withIssuedLink, type Contract } from '../api';
import SafeHtml from '../shared/SafeHtml';
import { signingLink } from '../shared/links';
import { contractPersonLabel, contractStatusLabel, hasSignedCopy, isClosed } from './contractRules';
import SigningTrail from './SigningTrail';

const show = (value: unknown) => (value === undefined || value === null || value === '' ? '—' : String(value));

/**
 * A contract's facts, signing link, documents and body. The service shows a link only to the
 * member who just issued it; later, "Copy Link" mints a fresh one (the one sent stops working).
 */
export default function ContractDetailsDialog({
  contract,
  sending,
  onClose,
  onSend,
  onOpenPdf,
}: {
  contract: Contract | null;
  sending: boolean;
  onClose: () => void;
  onSend: (contract: Contract) => void;
  onOpenPdf: (contract: Contract, unsigned: boolean, inline: boolean) => void;
}) {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [emailing, setEmailing] = useState(false);
  const [copying, setCopying] = useState(false);
  const [minted, setMinted] = useState<Contract | null>(null);
  if (!contract) return null;
  const issued = minted && minted.id === contract.id ? minted : contract;
  const link = signingLink(issued.sign_token, PUBLIC_LINK_BASE, issued.sign_url);
  const hasLink = Boolean(issued.sign_token) || issued.has_signing_link === true;

  const email = async (unsigned: boolean) => {
    if (portfolioId === undefined) return;
    setEmailing(true);
    try {
      await contractsApi.emailPdf(portfolioId, contract.id, unsigned);
      toast({ title: 'Email sent' });
    } catch (error) {
      toast({ title: 'Email failed', description: errorMessage(error, ''), variant: 'destructive' });
    } finally {
      setEmailing(false);
    }
  };

  // The link on hand, else a fresh one (the only way to see a link after sending it).
  const copy = async () => {
    setCopying(true);
    try {
      let text = link;
      if (!text && portfolioId !== undefined) {
        const fresh = withIssuedLink(issued, await contractsApi.mintSigningLink(portfolioId, contract.id));
        setMinted(fresh);
        text = signingLink(fresh.sign_token, PUBLIC_LINK_BASE, fresh.sign_url);
      }
      if (!text) throw new Error('No public link');
      await navigator.clipboard.writeText(text);
      toast({
        title: 'Sign link copied',
        description: link ? undefined : 'This is a new link; the one sent earlier no longer works.',
      });
    } catch {
      toast({ title: 'Copy failed', variant: 'destructive' });
    } finally {
      setCopying(false);
    }
  };

  const documents = (unsigned: boolean) => (
    <div className="flex flex-wrap gap-2">
      <Button size="sm" variant="outline" onClick={() => onOpenPdf(contract, unsigned, false)}>
        Download
      </Button>
      <Button size="sm" variant="outline" onClick={() => onOpenPdf(contract, unsigned, true)}>
        View Inline
      </Button>
      <Button size="sm" variant="outline" onClick={() => email(unsigned)} disabled={emailing}>
        {emailing ? 'Emailing...' : 'Email PDF'}
      </Button>
    </div>
  );

  return (
    <Dialog
      open
      onOpenChange={(next) => (!next ? onClose() : undefined)}
      title={`Contract #${contract.id} Details`}
      description={contract.title || 'Contract details'}
      className="max-w-3xl"
    >
      <div className="space-y-5 text-sm">
        <section>
          <h3 className="mb-1 font-semibold">Meta</h3>
          <dl className="grid grid-cols-[7rem_1fr] gap-1">
            <dt>Status:</dt>
            <dd>
              {contract.status ? <span className="rounded bg-muted px-2 py-0.5">{contractStatusLabel(contract)}</span> : '—'}
            </dd>
            <dt>Template:</dt>
            <dd>{show(contract.template_id)}</dd>
            <dt>Employee:</dt>
            <dd>{contractPersonLabel(contract)}</dd>
            <dt>Created:</dt>
            <dd>{formatSastDateTime(contract.created_at)}</dd>
            <dt>Updated:</dt>
            <dd>{formatSastDateTime(contract.updated_at)}</dd>
            <dt>Signed At:</dt>
            <dd>{formatSastDateTime(contract.signed_at)}</dd>
            <dt>Signed By:</dt>
            <dd>{show(contract.signed_by_name)}</dd>
            {contract.countersigned_at ? (
              <>
                <dt>Counter-signed:</dt>
                <dd>{show(contract.countersigned_by_name)}</dd>
              </>
            ) : null}
            {contract.void_reason ? (
              <>
                <dt>Voided:</dt>
                <dd>{contract.void_reason}</dd>
              </>
            ) : null}
            {contract.decline_reason || contract.declined_at ? (
              <>
                <dt>Declined:</dt>
                <dd>{show(contract.decline_reason)}</dd>
              </>
            ) : null}
          </dl>
        </section>
        <section>
          <h3 className="mb-1 font-semibold">Signing Link</h3>
          {issued.sign_token ? (
            <div className="space-y-2">
              <p className="break-all font-mono text-xs">{issued.sign_token}</p>
              <div className="flex gap-2">
                <Button size="sm" variant="outline" onClick={copy} disabled={copying || !link}>
                  {copying ? 'Copying...' : 'Copy Link'}
                </Button>
                <Button
                  size="sm"
                  variant="outline"
                  onClick={() =>
                    window.open(
                      link || `/contracts/sign?token=${encodeURIComponent(String(issued.sign_token))}`,
                      '_blank',
                      'noopener',
                    )
                  }
                >
                  Open Link
                </Button>
              </div>
              <p>Expires: {formatSastDateTime(issued.sign_token_expires_at)}</p>
            </div>
          ) : hasLink ? (
            <div className="space-y-2">
              <p>
                A signing link was sent. It is shown only when issued; &quot;Copy Link&quot; makes a new one, and the link sent
                earlier stops working.
              </p>
              <Button size="sm" variant="outline" onClick={copy} disabled={copying}>
                {copying ? 'Copying...' : 'Copy Link'}
              </Button>
              <p>Expires: {formatSastDateTime(issued.sign_token_expires_at)}</p>
            </div>
          ) : (
            <p>No signing token. Send link to generate.</p>
          )}
        </section>
        <section className="space-y-3">
          <h3 className="font-semibold">Documents</h3>
          <div>
            <p className="font-medium">Unsigned Preview</p>
            {documents(true)}
          </div>
          <div>
            <p className="font-medium">Signed Document</p>
            {hasSignedCopy(contract) ? documents(false) : <p>Not signed yet.</p>}
          </div>
          <div>
            <p className="font-medium">Signing Actions</p>
            <div className="flex gap-2">
              <Button size="sm" onClick={() => onSend(contract)} disabled={sending || isClosed(contract)}>
                {sending ? 'Sending...' : 'Send Signing Link'}
              </Button>
              <Button size="sm" variant="outline" onClick={copy} disabled={copying || !hasLink}>
                Copy Sign Link
              </Button>
            </div>
            <p className="mt-1 text-xs text-muted-foreground">
              Unsigned emails/PDFs can be forced before the contract is signed. Once signed, always use the Signed section for
              official copies.
            </p>
          </div>
        </section>
        <SigningTrail contract={contract} />
        <section>
          <h3 className="mb-1 font-semibold"> Body</h3>
          <div className="max-h-80 overflow-y-auto rounded border border-border p-3">
            <SafeHtml html={contract.body_html ?? contract.body} empty="No body" />
          </div>
        </section>
        <div className="flex justify-end">
          <Button variant="outline" onClick={onClose}>
            Close
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
