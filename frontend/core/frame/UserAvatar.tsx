import { useState } from 'react';
import { publicAssetUrl } from '@/core/api';
import type { User } from '@/core/auth/types';
import { cn } from '@/core/ui';
import { userInitials } from './avatar';

/** The user's picture, or the initials when there is none or it fails to load. */
export function UserAvatar({ user, className }: { user: User | null; className?: string }) {
  const src = publicAssetUrl(user?.profile_image ?? undefined) ?? publicAssetUrl(user?.avatar_url ?? undefined);
  const [failedSrc, setFailedSrc] = useState<string | null>(null);
  const showImage = Boolean(src) && failedSrc !== src;
  return (
    <span
      className={cn(
        'inline-flex h-8 w-8 shrink-0 items-center justify-center overflow-hidden rounded-full bg-primary/15 text-xs font-semibold text-primary',
        className,
      )}
    >
      {showImage ? (
        <img src={src!} alt="" className="h-full w-full object-cover" onError={() => setFailedSrc(src!)} />
      ) : (
        userInitials(user)
      )}
    </span>
  );
}
