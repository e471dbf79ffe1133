import { useEffect, useMemo, useState } from 'react';
import { RefreshCw } from 'lucide-react';
import { errorMessage, isSuccess } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Field, Input, TabStrip } from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { ErrorBanner, SuccessBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { membersApi } from './api';
import { InvitationsTable } from './InvitationsTable';
import { MembersTable } from './MembersTable';
import { BusinessSecurityCard } from './BusinessSecurityCard';
import { OwnershipTransferCard } from './OwnershipTransferCard';
import {
  initialInviteRole,
  invitesAnOwner,
  memberName,
  readIssuedInvitation,
  type Invitation,
  type PortfolioMember,
} from './memberRules';
import { useMembers } from './useMembers';
import { usePermission } from '@/core/permissions/PermissionState';

/** A failure's text: the thrown message, else `fallback`; an unsuccessful reply gives `refusal`. */
async function attempt(action: () => Promise<unknown>, refusal: string, fallback = refusal): Promise<unknown> {
  let reply: unknown;
  try {
    reply = await action();
  } catch (error) {
    throw new Error(errorMessage(error, fallback));
  }
  if (!isSuccess(reply)) throw new Error(refusal);
  return reply;
}

export default function UserManagementView() {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const { members, invitations, roles } = useMembers(portfolioId);
  const [tab, setTab] = useState<'users' | 'invitations'>('users');
  const [error, setError] = useState<string | null>(null);
  const [success, setSuccess] = useState<string | null>(null);
  const [email, setEmail] = useState('');
  const [inviteRole, setInviteRole] = useState('');
  const [sending, setSending] = useState(false);
  const [confirmingOwner, setConfirmingOwner] = useState(false);
  const [removing, setRemoving] = useState<PortfolioMember | null>(null);
  const [removeBusy, setRemoveBusy] = useState(false);
  const [links, setLinks] = useState<Record<string, string>>({});
  const [busyIds, setBusyIds] = useState<Set<string>>(new Set());

  const manage = usePermission('Member.manage');
  const canManage = manage.allowed;
  const iAmOwner = String(currentPortfolio?.role ?? '').toLowerCase() === 'owner';
  const roleList = useMemo(() => roles.data ?? [], [roles.data]);
  // Only an owner may make someone an owner.
  const assignable = useMemo(() => roleList.filter((r) => iAmOwner || r.base_role !== 'owner'), [roleList, iAmOwner]);
  const memberList = members.data ?? [];
  const invitationList = invitations.data ?? [];

  useEffect(() => {
    const initial = initialInviteRole(assignable);
    if (!inviteRole && initial) setInviteRole(String(initial.id));
  }, [assignable, inviteRole]);
  const chosenRole = assignable.find((role) => String(role.id) === inviteRole);

  const act = async (run: () => Promise<void>) => {
    setError(null);
    setSuccess(null);
    try {
      await run();
    } catch (caught) {
      setError(caught instanceof Error ? caught.message : String(caught));
    }
  };

  const changeRole = (member: PortfolioMember, roleId: string) =>
    act(async () => {
      await attempt(() => membersApi.updatePortfolioUserRole(portfolioId!, member.id, roleId), 'Failed to update role');
      const role = roleList.find((r) => String(r.id) === roleId);
      members.setData((list) =>
        list?.map((m) =>
          m.id === member.id ? { ...m, role_id: roleId, role_name: role?.name, portfolio_role: role?.base_role } : m,
        ),
      );
      setSuccess('Role updated');
    });

  const remove = () =>
    act(async () => {
      if (!removing) return;
      setRemoveBusy(true);
      try {
        await attempt(() => membersApi.removePortfolioUser(portfolioId!, removing.id), 'Failed to remove user');
        members.setData((list) => list?.filter((m) => m.id !== removing.id));
        setSuccess('User removed');
      } finally {
        setRemoveBusy(false);
        setRemoving(null);
      }
    });

  const invite = () =>
    act(async () => {
      setConfirmingOwner(false);
      setSending(true);
      try {
        const reply = await attempt(
          () => membersApi.inviteUserToPortfolio(portfolioId!, email.trim(), inviteRole || undefined),
          'Failed to send invitation',
        );
        remember(readIssuedInvitation(reply));
        setSuccess('Invitation sent');
        setEmail('');
        invitations.reload();
      } finally {
        setSending(false);
      }
    });

  const remember = (issued: Invitation | undefined) => {
    if (issued?.accept_url) setLinks((previous) => ({ ...previous, [String(issued.id)]: issued.accept_url! }));
  };

  // The row's buttons stay disabled until a moment after the answer, against double presses.
  const withRowBusy = async (invitation: Invitation, run: () => Promise<void>) => {
    const id = String(invitation.id);
    setBusyIds((set) => new Set(set).add(id));
    await act(run);
    setTimeout(
      () =>
        setBusyIds((set) => {
          const next = new Set(set);
          next.delete(id);
          return next;
        }),
      300,
    );
  };

  const resend = (invitation: Invitation) =>
    withRowBusy(invitation, async () => {
      const reply = await attempt(
        () => membersApi.resendInvitation(portfolioId!, invitation.id),
        'Failed to resend',
        'Failed to resend invitation',
      );
      const issued = readIssuedInvitation(reply);
      remember(issued);
      if (issued) invitations.setData((list) => list?.map((i) => (i.id === invitation.id ? { ...i, ...issued } : i)));
      setSuccess('Invitation resent');
    });

  const revoke = (invitation: Invitation) =>
    withRowBusy(invitation, async () => {
      await attempt(
        () => membersApi.revokeInvitation(portfolioId!, invitation.id),
        'Failed to revoke',
        'Failed to revoke invitation',
      );
      invitations.setData((list) =>
        list?.map((i) => (i.id === invitation.id ? { ...i, revoked_at: new Date().toISOString() } : i)),
      );
      setSuccess('Invitation revoked');
    });

  const loadError = members.error ?? invitations.error;
  return (
    <div className="space-y-6">
      <div>
        <h1 className="text-2xl font-semibold">Users &amp; Invitations</h1>
        <p className="text-sm text-muted-foreground">Manage portfolio members and pending invitations.</p>
      </div>
      <ErrorBanner message={error ?? loadError} />
      <SuccessBanner message={success} />

      <TabStrip
        tabs={[
          { key: 'users', label: `Users (${memberList.length})` },
          { key: 'invitations', label: `Invitations (${invitationList.length})` },
        ]}
        value={tab}
        onChange={setTab}
      />

      {tab === 'users' ? <OwnershipTransferCard members={memberList} onChanged={members.reload} /> : null}
      {tab === 'users' && iAmOwner ? <BusinessSecurityCard /> : null}
      {tab === 'users' ? (
        <Card>
          <CardHeader className="flex-row items-start justify-between space-y-0">
            <div>
              <CardTitle>Active Users</CardTitle>
              <CardDescription>Current members of this portfolio.</CardDescription>
            </div>
            <Button variant="outline" size="sm" onClick={members.reload}>
              <RefreshCw className="h-4 w-4" aria-hidden="true" /> Refresh
            </Button>
          </CardHeader>
          <CardContent className="overflow-x-auto">
            <MembersTable
              members={memberList}
              loading={members.loading}
              roles={assignable}
              canManage={canManage}
              onChangeRole={(member, roleId) => void changeRole(member, roleId)}
              onRemove={setRemoving}
            />
          </CardContent>
        </Card>
      ) : (
        <>
          <Card>
            <CardHeader className="flex-row items-start justify-between space-y-0">
              <div>
                <CardTitle>Send Invitation</CardTitle>
                <CardDescription>Invite a user by email and assign a role.</CardDescription>
              </div>
              <Button variant="outline" size="sm" onClick={invitations.reload}>
                <RefreshCw className="h-4 w-4" aria-hidden="true" /> Refresh
              </Button>
            </CardHeader>
            <CardContent>
              <form
                className="grid gap-4 md:grid-cols-[1fr_14rem_auto] md:items-end"
                onSubmit={(event) => {
                  event.preventDefault();
                  if (invitesAnOwner(chosenRole)) setConfirmingOwner(true);
                  else void invite();
                }}
              >
                <Field label="Email" htmlFor="invite-email">
                  <Input
                    id="invite-email"
                    type="email"
                    required
                    value={email}
                    onChange={(event) => setEmail(event.target.value)}
                  />
                </Field>
                <Field label="Role" htmlFor="invite-role">
                  <Select
                    id="invite-role"
                    value={inviteRole}
                    disabled={roles.loading || assignable.length === 0}
                    onChange={(event) => setInviteRole(event.target.value)}
                  >
                    <option value="" disabled>
                      {roles.loading ? 'Loading roles…' : 'Select role'}
                    </option>
                    {assignable.map((role) => (
                      <option key={role.id} value={String(role.id)}>
                        {role.name}
                      </option>
                    ))}
                  </Select>
                </Field>
                <Button
                  type="submit"
                  title={manage.reason || undefined}
                  disabled={!canManage || sending || !email.trim() || !inviteRole}
                >
                  {sending ? 'Sending…' : 'Send Invite'}
                </Button>
                {manage.reason ? <p className="text-sm text-muted-foreground">{manage.reason}</p> : null}
              </form>
            </CardContent>
          </Card>
          <Card>
            <CardHeader className="flex-row items-start justify-between space-y-0">
              <div>
                <CardTitle>Pending Invitations</CardTitle>
                <CardDescription>All outstanding invitations.</CardDescription>
              </div>
              <Button variant="outline" size="sm" onClick={invitations.reload}>
                <RefreshCw className="h-4 w-4" aria-hidden="true" /> Refresh
              </Button>
            </CardHeader>
            <CardContent className="overflow-x-auto">
              <InvitationsTable
                invitations={invitationList}
                loading={invitations.loading}
                links={links}
                busyIds={busyIds}
                canManage={canManage}
                onResend={(i) => void resend(i)}
                onRevoke={(i) => void revoke(i)}
              />
            </CardContent>
          </Card>
        </>
      )}

      <Card>
        <CardHeader className="flex-row items-start justify-between space-y-0">
          <div>
            <CardTitle>Available Roles</CardTitle>
            <CardDescription>Roles defined for this portfolio.</CardDescription>
          </div>
          <Button variant="outline" size="sm" onClick={roles.reload}>
            <RefreshCw className="h-4 w-4" aria-hidden="true" /> Refresh
          </Button>
        </CardHeader>
        <CardContent>
          {roles.loading ? (
            <p className="text-sm text-muted-foreground">Loading roles…</p>
          ) : roleList.length === 0 ? (
            <p className="text-sm text-muted-foreground">No roles found.</p>
          ) : (
            <ul className="space-y-2 text-sm">
              {roleList.map((role) => (
                <li key={role.id}>
                  <span className="font-medium">{role.name}</span>
                  {role.is_default ? <span className="ml-2 rounded bg-muted px-1.5 py-0.5 text-xs">Default</span> : null}
                  {role.description ? <p className="text-muted-foreground">{role.description}</p> : null}
                </li>
              ))}
            </ul>
          )}
        </CardContent>
      </Card>

      <ConfirmDialog
        open={confirmingOwner}
        title="Invite as owner?"
        text={`${email.trim()} would hold every permission, including removing members and deleting this business.`}
        confirmLabel="Invite as Owner"
        busyLabel="Sending…"
        busy={sending}
        onCancel={() => setConfirmingOwner(false)}
        onConfirm={() => void invite()}
      />
      <ConfirmDialog
        open={removing !== null}
        title="Remove user?"
        text={`${removing ? memberName(removing) : ''} (${removing?.email ?? ''}) will lose access to this portfolio.`}
        confirmLabel="Remove"
        busyLabel="Removing..."
        busy={removeBusy}
        onCancel={() => setRemoving(null)}
        onConfirm={() => void remove()}
      />
    </div>
  );
}
