import type { User } from '@/core/auth/types';

/** First letters of first and last name; "UN" when there is no user or no name. */
export function userInitials(user: Pick<User, 'first_name' | 'last_name'> | null | undefined): string {
  if (!user) return 'UN';
  const initials = `${user.first_name?.trim()?.[0] ?? ''}${user.last_name?.trim()?.[0] ?? ''}`.toUpperCase();
  return initials || 'UN';
}
