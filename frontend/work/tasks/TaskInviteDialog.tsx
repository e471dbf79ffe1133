import { useEffect, useMemo, useState } from 'react';
import { errorMessage, isSuccess } from '@/core/api';
import { toast } from '@/core/lib/toast';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { Field, FormDialog, Input } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import { readRoles, workApi } from '../api';

/** The failure text of a refused invitation. */
export function inviteFailure(error: unknown): string {
  const text = errorMessage(error, '');
  if (/already/i.test(text)) return 'User already in portfolio';
  if (/invalid/i.test(text)) return 'Invalid email or role';
  return text || 'Failed to send invitation';
}

/** Invites by e-mail with one of the portfolio's roles (its id), as the members view does. */
export default function TaskInviteDialog({
  open,
  portfolioId,
  onClose,
}: {
  open: boolean;
  portfolioId: string | number;
  onClose: () => void;
}) {
  const [email, setEmail] = useState('');
  const [roleId, setRoleId] = useState('');
  const [error, setError] = useState<string | null>(null);
  const roles = useResource(
    open ? async () => readRoles(await workApi.getRoles(portfolioId)).filter((r) => r.base_role !== 'owner') : null,
    [portfolioId, open],
  );
  const roleList = useMemo(() => roles.data ?? [], [roles.data]);
  useEffect(() => {
    if (!roleId && roleList.length > 0)
      setRoleId(String((roleList.find((r) => r.base_role === 'editor' && r.name === 'Editor') ?? roleList[0]).id));
  }, [roleList, roleId]);
  const invite = useMutation(
    async () => workApi.inviteUserToPortfolio(portfolioId, email.trim(), roleId || undefined),
    [portfolioId],
  );

  const close = () => {
    setError(null);
    onClose();
  };
  const submit = async () => {
    if (!email.trim()) return;
    setError(null);
    const result = await invite.run();
    if (!result.ok) {
      if (result.error !== undefined) setError(inviteFailure(result.error));
      return;
    }
    if (!isSuccess(result.value)) {
      setError('Failed to send invitation');
      return;
    }
    toast({ title: 'Invitation sent' });
    setEmail('');
    close();
  };
  return (
    <FormDialog
      open={open}
      title="Invite User to Portfolio"
      busy={invite.pending}
      error={error}
      submitLabel={invite.pending ? 'Sending...' : 'Send Invite'}
      submitDisabled={!email.trim()}
      onClose={close}
      onSubmit={submit}
    >
      <Field label="Email" htmlFor="invite-email">
        <Input id="invite-email" type="email" required value={email} onChange={(e) => setEmail(e.target.value)} />
      </Field>
      <Field label="Role" htmlFor="invite-role">
        <Select id="invite-role" value={roleId} onChange={(e) => setRoleId(e.target.value)}>
          <option value="" disabled>
            Select role
          </option>
          {roleList.map((r) => (
            <option key={String(r.id)} value={String(r.id)}>
              {r.name ?? r.base_role}
            </option>
          ))}
        </Select>
      </Field>
    </FormDialog>
  );
}
