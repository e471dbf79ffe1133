import { useState } from 'react';
import { Check, Copy, ExternalLink } from 'lucide-react';
import { formatDateTime } from '@/core/lib/dates';
import { Button, TableHead, cn } from '@/core/ui';
import { canResendOrRevoke, invitationRole, invitationStatus, type Invitation } from './memberRules';

/** The invitation rows with their one-time links (known only for links made in this visit). */
export function InvitationsTable({
  invitations,
  loading,
  links,
  busyIds,
  canManage,
  onResend,
  onRevoke,
}: {
  invitations: Invitation[];
  loading: boolean;
  links: Record<string, string>;
  busyIds: Set<string>;
  canManage: boolean;
  onResend: (invitation: Invitation) => void;
  onRevoke: (invitation: Invitation) => void;
}) {
  const [copied, setCopied] = useState<string | null>(null);
  const copy = async (id: string, url: string) => {
    try {
      await navigator.clipboard.writeText(url);
      setCopied(id);
      setTimeout(() => setCopied((current) => (current === id ? null : current)), 1500);
    } catch (error) {
      console.error('Copy failed', error);
    }
  };
  return (
    <table className="w-full text-sm">
      <TableHead
        columns={['Email', 'Role', 'Status', 'Expires', 'Created', 'Accept Link', 'Actions']}
        cellClassName="px-3 py-2"
      />
      <tbody>
        {loading ? (
          <tr>
            <td colSpan={7} className="px-3 py-6 text-center text-muted-foreground">
              Loading invitations…
            </td>
          </tr>
        ) : invitations.length === 0 ? (
          <tr>
            <td colSpan={7} className="px-3 py-6 text-center text-muted-foreground">
              No invitations found.
            </td>
          </tr>
        ) : (
          invitations.map((invitation) => {
            const id = String(invitation.id);
            const status = invitationStatus(invitation);
            const url = links[id] ?? invitation.accept_url;
            const busy = busyIds.has(id);
            return (
              <tr
                key={id}
                data-testid={`invitation-${invitation.email ?? id}`}
                className={cn(
                  'border-b border-border last:border-0',
                  status === 'Expired' && 'bg-destructive/5',
                  status === 'Revoked' && 'opacity-70',
                )}
              >
                <td className="px-3 py-2">{invitation.email}</td>
                <td className="px-3 py-2">{invitationRole(invitation)}</td>
                <td className="px-3 py-2">{status}</td>
                <td className={cn('px-3 py-2', status === 'Expired' && 'font-medium text-destructive')}>
                  {formatDateTime(invitation.expires_at)}
                </td>
                <td className="px-3 py-2">{formatDateTime(invitation.created_at)}</td>
                <td className="px-3 py-2">
                  {url ? (
                    <div className="flex gap-1">
                      <Button size="sm" variant="ghost" onClick={() => window.open(url, '_blank', 'noopener')}>
                        <ExternalLink className="h-4 w-4" aria-hidden="true" /> Open
                      </Button>
                      <Button size="sm" variant="ghost" aria-label="Copy link" onClick={() => void copy(id, url)}>
                        {copied === id ? (
                          <Check className="h-4 w-4" aria-hidden="true" />
                        ) : (
                          <Copy className="h-4 w-4" aria-hidden="true" />
                        )}
                      </Button>
                    </div>
                  ) : (
                    '—'
                  )}
                </td>
                <td className="px-3 py-2">
                  {canResendOrRevoke(invitation) ? (
                    <div className="flex gap-2">
                      <Button size="sm" variant="outline" disabled={!canManage || busy} onClick={() => onResend(invitation)}>
                        Resend Invitation
                      </Button>
                      <Button
                        size="sm"
                        variant="outline"
                        className="text-destructive"
                        disabled={!canManage || busy}
                        onClick={() => onRevoke(invitation)}
                      >
                        Revoke Invitation
                      </Button>
                    </div>
                  ) : null}
                </td>
              </tr>
            );
          })
        )}
      </tbody>
    </table>
  );
}
