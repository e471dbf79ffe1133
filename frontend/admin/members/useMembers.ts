// What the member view loads: members, invitations, roles and the signed-in member's keys.
import { errorMessage, isSuccess } from '@/core/api';
import { useResource } from '@/core/lib/useResource';
import { membersApi } from './api';
import { readInvitations, readMembers, readPermissionKeys, readRoles } from './memberRules';

export function useMembers(portfolioId: string | number | undefined) {
  const has = portfolioId !== undefined;
  const members = useResource(
    has ? async () => readMembers(await membersApi.getPortfolioUsers(portfolioId)) : null,
    [portfolioId],
    {
      errorMessage: 'Failed to load users',
    },
  );
  const invitations = useResource(
    has
      ? async () => {
          const reply = await membersApi.getPortfolioInvitations(portfolioId).catch((error: unknown) => {
            throw new Error(errorMessage(error, 'Failed to load invitations'));
          });
          if (!isSuccess(reply)) throw new Error('Failed to load invitations');
          return readInvitations(reply);
        }
      : null,
    [portfolioId],
    { errorMessage: 'Failed to load invitations' },
  );
  // A roles failure leaves the chooser empty; the view says nothing about it.
  const roles = useResource(has ? async () => readRoles(await membersApi.getRoles(portfolioId)) : null, [portfolioId]);
  const myKeys = useResource(has ? async () => readPermissionKeys(await membersApi.getMyPermissions(portfolioId)) : null, [
    portfolioId,
  ]);
  return { members, invitations, roles, myKeys };
}
